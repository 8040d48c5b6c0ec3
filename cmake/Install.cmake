# `cmake --install` and the Debian package (`cpack -G DEB`): the program where
# xscreensaver looks for its display programs, the xscreensaver settings file, the
# theme entry of mate-screensaver and xfce4-screensaver, xsecurelock's saver module, the man pages, desktop
# entries for the settings dialog, the xscreensaver helper, the idle watcher and the run's
# windows (with the icon), and Debian's documents. vortex-render goes with them: it
# makes stills and GIFs of the same rain, and it is what needs giflib and libpng.
if(TARGET vortex AND TARGET vortex-render)
  include(GNUInstallDirs)
  set(VORTEX_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

  install(TARGETS vortex vortex-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(TARGET vortex_dialog)
    install(TARGETS vortex_dialog LIBRARY DESTINATION ${VORTEX_DIALOG_DIR})
  endif()
  # xscreensaver runs its display programs from libexec/xscreensaver: a relative link
  # there, so the installed tree can move.
  set(VORTEX_HACK_DIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
  file(RELATIVE_PATH VORTEX_HACK_TARGET /${VORTEX_HACK_DIR} /${CMAKE_INSTALL_BINDIR}/vortex)
  install(CODE "
    set(hack_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VORTEX_HACK_DIR}\")
    file(MAKE_DIRECTORY \"\${hack_dir}\")
    message(STATUS \"Installing: \${hack_dir}/vortex -> ${VORTEX_HACK_TARGET}\")
    file(CREATE_LINK \"${VORTEX_HACK_TARGET}\" \"\${hack_dir}/vortex\" SYMBOLIC)
  ")
  # xsecurelock runs its saver modules from its own folder of helpers.
  install(PROGRAMS ${VORTEX_PACKAGING}/saver_vortex
          DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xsecurelock)
  install(FILES ${VORTEX_PACKAGING}/vortex.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
  install(FILES ${VORTEX_PACKAGING}/vortex-settings.desktop
                ${VORTEX_PACKAGING}/vortex-xscreensaver.desktop
                ${VORTEX_PACKAGING}/vortex-on-idle-enable.desktop
                ${VORTEX_PACKAGING}/vortex-on-idle-disable.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The run's windows carry the application id "vortex": shells find this entry by it,
  # and show its icon (hicolor, the sizes of assets/hicolor) in their docks and switchers.
  install(FILES ${VORTEX_PACKAGING}/vortex.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  # The theme entry that mate-screensaver and xfce4-screensaver list, in the form of
  # the entries xscreensaver-data puts beside it.
  install(FILES ${VORTEX_PACKAGING}/vortex-screensaver.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications/screensavers RENAME vortex.desktop)

  # Debian's documents: the manual pages and the changelog compressed without a
  # time stamp (gzip -n), so the same sources give the same package.
  set(VORTEX_MAINTAINER "Vortex maintainers <maintainers@users.noreply.c-seed-834c4d38.example>"
      CACHE STRING "The package's maintainer, \"Name <address>\"")
  configure_file(${VORTEX_PACKAGING}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
  set(VORTEX_COMPRESSED)
  foreach(source IN ITEMS ${VORTEX_PACKAGING}/vortex.6 ${VORTEX_PACKAGING}/vortex-render.1
                          ${PROJECT_BINARY_DIR}/packaging/changelog)
    get_filename_component(name ${source} NAME)
    set(compressed ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND gzip -9nc ${source} > ${compressed}
                       DEPENDS ${source} VERBATIM)
    list(APPEND VORTEX_COMPRESSED ${compressed})
  endforeach()
  add_custom_target(vortex_documents ALL DEPENDS ${VORTEX_COMPRESSED})
  install(FILES ${PROJECT_BINARY_DIR}/packaging/vortex.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/vortex-render.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set(VORTEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vortex)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz ${VORTEX_PACKAGING}/copyright
                ${VORTEX_PACKAGING}/README.Debian
          DESTINATION ${VORTEX_DOC_DIR})
  install(FILES ${VORTEX_PACKAGING}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vortex)

  set(CPACK_PACKAGE_NAME vortex)
  set(CPACK_PACKAGE_VENDOR "Vortex")
  set(CPACK_PACKAGE_CONTACT "${VORTEX_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "digital rain of green vector glyphs, a screen saver")
  set(CPACK_PACKAGE_DESCRIPTION
      "Columns of green vector glyphs fall down a black screen. Runs on its own\n"
      "(vortex /S, settings with vortex /C), as a display program of xscreensaver\n"
      "and xsecurelock, or as a theme of mate-screensaver. vortex-render writes\n"
      "frames and GIFs of the same rain.")
  string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
  set(CPACK_PACKAGING_INSTALL_PREFIX ${VORTEX_PACKAGE_PREFIX})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vortex_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  # The libraries the executables and the dialog link (SDL2, FLTK, giflib, libpng and
  # what they need), as dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xsecurelock | mate-screensaver")
  # xmessage shows what the menu entries "Add Vortex to XScreenSaver", "Start Vortex
  # when idle" and "Stop starting Vortex when idle" did: without it they would do
  # their work and say nothing. CPack adds the libraries after it. gsettings tells
  # the idle watcher GNOME's blanking delay; without it the watcher still works.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "x11-utils")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libglib2.0-bin")
  set(CPACK_STRIP_FILES ON)
  set(CPACK_GENERATOR DEB)
  include(CPack)
endif()
