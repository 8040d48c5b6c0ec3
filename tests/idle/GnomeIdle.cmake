# The GNOME idle source driven alone, for the end-to-end test under a headless mutter
# (run from scripts/test.sh: it starts mutter as another user).
if(TARGET vortex_bus_idle)
  add_executable(gnome_idle_probe ${CMAKE_CURRENT_LIST_DIR}/gnome_idle_probe.cpp)
  target_link_libraries(gnome_idle_probe PRIVATE vortex_bus_idle)
endif()
# A stand-in IdleMonitor told what to do, for the tests of what the source takes from
# the bus (tests/idle/bus_watcher_test.sh).
if(TARGET vortex_bus_idle)
  add_executable(fake_idle_monitor ${CMAKE_CURRENT_LIST_DIR}/fake_idle_monitor.cpp)
  target_link_libraries(fake_idle_monitor PRIVATE PkgConfig::SYSTEMD)
endif()
