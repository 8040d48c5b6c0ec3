; vortex-<version>-setup.exe: installs the Vortex screen saver on Windows, built on Linux
; with Debian's NSIS (scripts/make-dist.sh). It carries both vortex.scr and installs the
; one of the system's bitness:
; - for all users (an administrator): vortex.scr in the system folder (System32), so it
;   is in every user's Screen Saver list; the uninstaller in Program Files;
; - for the current user only (no administrator needed): vortex.scr and the uninstaller
;   in the user's programs folder (%LOCALAPPDATA%\Programs\Vortex), and Vortex selected
;   as that user's screen saver, since the list shows only the system folder's savers.
; Either way an "Apps and features" entry (in HKLM or HKCU) with a working uninstaller,
; which removes what was installed and keeps the settings unless asked to remove them.
; One install at a time: all users replaces this user's own install (and takes over the
; saver it replaced); just me is refused while Vortex is installed for all users, whose
; copy is in this user's list already.
; A running saver holds vortex.scr: it is ended first (a saver loses nothing by that);
; a file still in use is replaced or removed when Windows restarts, and the exit code
; says so (3010).
; Silent: /S, with /AllUsers or /CurrentUser, and /Downgrade to replace a newer version;
; the uninstaller knows which install it belongs to and takes /S and /RemoveSettings
; (a mode flag, if given, must be its own).
;   makensis -DVERSION=2.1 -DSCR64=... -DSCR64_KB=... -DSCR32=... -DSCR32_KB=... \
;     -DICON=... -DLICENSE=... -DOUTFILE=... vortex.nsi
Unicode true
ManifestDPIAware true

!define PRODUCT "Vortex"
!define PUBLISHER "The Vortex developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vortex"
!define DESKTOP_KEY "Control Panel\Desktop"
; Windows' "the change is made when the computer restarts" exit code.
!define EXIT_REBOOT_NEEDED 3010
!define EXIT_REFUSED 2

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
SetCompressor /SOLID lzma
BrandingText "${PRODUCT} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_FUNCTION ChooseViews
!define MULTIUSER_INSTALLMODE_UNFUNCTION un.ChooseViews
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include x64.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; Pictures of the rain, made by assets/make_assets.sh.
!define MUI_HEADERIMAGE
!define MUI_HEADERIMAGE_RIGHT
!define MUI_HEADERIMAGE_BITMAP "../assets/installer_header.bmp"
!define MUI_WELCOMEFINISHPAGE_BITMAP "../assets/installer_side.bmp"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open Screen Saver Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings

!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MULTIUSER_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!define MULTIUSER_PAGE_CUSTOMFUNCTION_LEAVE ModeChosen
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_PRE ComponentsPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ShowTitle
!insertmacro MUI_UNPAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_SHOW un.ShowTitle
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
; The pages name themselves " " after the caption: the title would end in a space.
SubCaption 3 ""
SubCaption 4 ""
UninstallSubCaption 1 ""
UninstallSubCaption 2 ""

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} screen saver setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 the Vortex developers"

Var ScrFolder  ; where vortex.scr goes
Var Checked    ; 1 once the chosen mode has been found possible

; The 64-bit registry on 64-bit Windows: the installer is a 32-bit program and would
; write to the 32-bit view. (Likewise it would see SysWOW64 for System32: the file
; operations there turn that redirection off.)
Function ChooseViews
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $ScrFolder $SYSDIR
  ${Else}
    StrCpy $ScrFolder $INSTDIR
  ${EndIf}
FunctionEnd

Function un.ChooseViews
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
FunctionEnd

; MUI names every page " " after the caption; the title is the caption alone.
!macro ShowTitle UN CAPTION
Function ${UN}ShowTitle
  SendMessage $HWNDPARENT ${WM_SETTEXT} 0 "STR:$(${CAPTION})"
FunctionEnd
!macroend
!insertmacro ShowTitle "" ^SetupCaption
!insertmacro ShowTitle un. ^UninstallCaption

; A running saver keeps vortex.scr open, so it could be neither replaced nor removed.
; It is a screen saver: ending it loses nothing. Closing its window (one per monitor)
; ends it.
!macro EndRunningSavers UN
Function ${UN}EndRunningSavers
  StrCpy $R8 0
  ${Do}
    FindWindow $R9 "VortexWindow"
    ${If} $R9 == 0
    ${OrIf} $R8 >= 50
      ${Break}
    ${EndIf}
    SendMessage $R9 ${WM_CLOSE} 0 0 /TIMEOUT=2000
    Sleep 100
    IntOp $R8 $R8 + 1
  ${Loop}
  ${If} $R8 > 0
    Sleep 1000  ; its files close as the process ends
  ${EndIf}
FunctionEnd
!macroend
!insertmacro EndRunningSavers ""
!insertmacro EndRunningSavers un.

; Removes vortex.scr ($0), or has Windows remove it when it restarts if it is still in
; use, which is said, and sets the reboot flag.
!macro RemoveScr UN
Function ${UN}RemoveScr
  ${DisableX64FSRedirection}
  ClearErrors
  Delete $0
  ${If} ${Errors}
    Delete /REBOOTOK $0
    DetailPrint "$0 is in use: it is removed when Windows restarts."
    MessageBox MB_OK|MB_ICONINFORMATION "$0 is in use: it is removed when Windows restarts." /SD IDOK
  ${EndIf}
  ${EnableX64FSRedirection}
FunctionEnd
!macroend
!insertmacro RemoveScr ""
!insertmacro RemoveScr un.

; Removes the install's folder ($6) and then $7 (the user's programs folder, or ""),
; each if empty: at the restart, after vortex.scr, if that goes only then.
!macro RemoveFolders UN
Function ${UN}RemoveFolders
  ${If} ${RebootFlag}
    RMDir /REBOOTOK $6
  ${Else}
    RMDir $6
  ${EndIf}
  ${If} $7 == ""
    Return
  ${ElseIf} ${RebootFlag}
    RMDir /REBOOTOK $7
  ${Else}
    RMDir $7
  ${EndIf}
FunctionEnd
!macroend
!insertmacro RemoveFolders ""
!insertmacro RemoveFolders un.

; Why the install cannot go on as chosen, in $R0 ("" if it can); $R1 is "downgrade"
; when the user may still choose to.
Function RefusalReason
  StrCpy $R0 ""
  StrCpy $R1 ""
  ; Installed for all users: that copy is in this user's list already.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $MultiUser.InstallMode == "CurrentUser"
  ${AndIf} $0 != ""
    StrCpy $R0 "${PRODUCT} is installed for all users of this computer, so it is in your Screen Saver list already. Uninstall it first to install it just for you."
    Return
  ${EndIf}
  ; A newer version, of either install (all users replaces this user's own).
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "DisplayVersion"
  ${VersionCompare} $0 $1 $2
  ${If} $2 == 2
    StrCpy $0 $1
  ${EndIf}
  ${If} $0 == ""
    Return
  ${EndIf}
  ${VersionCompare} $0 "${VERSION}" $2
  ${GetParameters} $3
  ClearErrors
  ${GetOptions} $3 "/Downgrade" $4
  ${If} $2 == 1
  ${AndIf} ${Errors}
    StrCpy $R0 "${PRODUCT} $0 is installed, newer than this ${PRODUCT} ${VERSION}. Replace it with the older version?"
    StrCpy $R1 "downgrade"
  ${EndIf}
FunctionEnd

; Asks, or refuses, when the install cannot go on as chosen. Sets $Checked when it can.
; $R2 is "page" to stay on the install mode page after a refusal, else it quits.
Function ConfirmInstall
  StrCpy $Checked ""
  Call RefusalReason
  ${If} $R0 == ""
    StrCpy $Checked 1
    Return
  ${EndIf}
  ${If} $R1 == "downgrade"
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 $R0 /SD IDNO IDYES go_on
  ${Else}
    MessageBox MB_OK|MB_ICONSTOP $R0 /SD IDOK
  ${EndIf}
  ${If} $R2 == "page"
  ${AndIf} $R1 != "downgrade"
    Abort
  ${EndIf}
  SetErrorLevel ${EXIT_REFUSED}
  Quit
  go_on:
  StrCpy $Checked 1
FunctionEnd

Function ModeChosen
  StrCpy $R2 "page"
  Call ConfirmInstall
FunctionEnd

Function OpenScreenSaverSettings
  ExecShell "" "$SYSDIR\control.exe" "desk.cpl,,@screensaver"
FunctionEnd

; This user's own install, before the one for all users replaces it: its files, its
; folders and its entry go; if it was this user's saver, the new copy takes its place
; and the saver it replaced is the one to bring back.
Function RemoveOwnInstall
  ReadRegStr $6 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $6 == ""
    Return
  ${EndIf}
  DetailPrint "Removing ${PRODUCT} installed just for you from $6"
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "VortexScreenSaver"
  ReadRegStr $8 HKCU "${UNINSTALL_KEY}" "PreviousScreenSaver"
  Call RemoveScr
  Delete "$6\uninstall.exe"
  ${GetParent} $6 $7
  Call RemoveFolders
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ReadRegStr $7 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $7 == $0
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$ScrFolder\vortex.scr"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver" $8
  ${EndIf}
FunctionEnd

Section "Vortex screen saver" SecProgram
  SectionIn RO
  ; The folder may have changed on the install mode page.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    StrCpy $ScrFolder $INSTDIR
  ${EndIf}
  Call EndRunningSavers
  ${If} $MultiUser.InstallMode == "AllUsers"
    Call RemoveOwnInstall
  ${EndIf}
  ; Written beside it, then put in its place: so a vortex.scr still in use is replaced
  ; when Windows restarts rather than kept.
  ${DisableX64FSRedirection}
  SetOutPath $ScrFolder
  ${If} ${RunningX64}
    File "/oname=vortex.scr.new" "${SCR64}"
  ${Else}
    File "/oname=vortex.scr.new" "${SCR32}"
  ${EndIf}
  ClearErrors
  Delete "$ScrFolder\vortex.scr"
  ${If} ${Errors}
    Rename /REBOOTOK "$ScrFolder\vortex.scr.new" "$ScrFolder\vortex.scr"
    DetailPrint "$ScrFolder\vortex.scr is in use: it is replaced when Windows restarts."
    MessageBox MB_OK|MB_ICONINFORMATION "$ScrFolder\vortex.scr is in use: it is replaced when Windows restarts." /SD IDOK
  ${Else}
    Rename "$ScrFolder\vortex.scr.new" "$ScrFolder\vortex.scr"
  ${EndIf}
  ${EnableX64FSRedirection}
  SetOutPath $INSTDIR
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $1 "/AllUsers"
  ${Else}
    StrCpy $1 "/CurrentUser"
  ${EndIf}
  ; SHCTX is HKLM or HKCU as MultiUser chose.
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} screen saver"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$ScrFolder\vortex.scr,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $1'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S $1'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; The install folder, and vortex.scr when it is elsewhere (System32).
  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  ${If} $MultiUser.InstallMode == "AllUsers"
    SectionGetSize ${SecProgram} $5
    IntOp $2 $2 + $5
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $2
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "VortexScreenSaver" "$ScrFolder\vortex.scr"
SectionEnd

; Only the system folder's savers are in the list: one installed for the current user
; must be selected here to be used at all.
Section "Use Vortex as my screen saver now" SecSelect
  ; The saver it replaces comes back when Vortex is uninstalled.
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $0 != "$ScrFolder\vortex.scr"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaver" $0
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$ScrFolder\vortex.scr"
SectionEnd

; Just for me, the saver must be selected: shown ticked and greyed. For all users it is
; the user's choice again.
Function ForceSelectForCurrentUser
  SectionGetFlags ${SecSelect} $0
  ${If} $MultiUser.InstallMode == "CurrentUser"
    IntOp $0 $0 | ${SF_SELECTED}
    IntOp $0 $0 | ${SF_RO}
  ${Else}
    IntOp $1 ${SF_RO} ~
    IntOp $0 $0 & $1
  ${EndIf}
  SectionSetFlags ${SecSelect} $0
FunctionEnd

Function ComponentsPre
  ${If} $Checked != 1  ; no install mode page (not an administrator)
    StrCpy $R2 ""
    Call ConfirmInstall
  ${EndIf}
  Call ForceSelectForCurrentUser
FunctionEnd

Function .onInit
  !insertmacro MULTIUSER_INIT
  ; One vortex.scr is installed, not both.
  ${If} ${RunningX64}
    SectionSetSize ${SecProgram} ${SCR64_KB}
  ${Else}
    SectionSetSize ${SecProgram} ${SCR32_KB}
  ${EndIf}
  Call ForceSelectForCurrentUser
  ${If} ${Silent}
    StrCpy $R2 ""
    Call ConfirmInstall
  ${EndIf}
FunctionEnd

Function .onInstSuccess
  ${If} ${RebootFlag}
    SetErrorLevel ${EXIT_REBOOT_NEEDED}
  ${EndIf}
FunctionEnd

Section "un.Vortex screen saver" SecUnProgram
  SectionIn RO
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "VortexScreenSaver"
  ${If} $0 == ""
    StrCpy $0 "$INSTDIR\vortex.scr"
  ${EndIf}
  ; No longer this user's saver: the one it replaced, or none rather than a file
  ; that is gone.
  ReadRegStr $1 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $1 == $0
    ReadRegStr $2 SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaver"
    ${If} $2 == ""
      DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ${Else}
      WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" $2
    ${EndIf}
  ${EndIf}
  Call un.EndRunningSavers
  Call un.RemoveScr
  Delete "$INSTDIR\uninstall.exe"
  StrCpy $6 $INSTDIR
  StrCpy $7 ""
  ${If} $MultiUser.InstallMode == "CurrentUser"
    ${GetParent} $INSTDIR $7
  ${EndIf}
  Call un.RemoveFolders
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

; The settings file, where vortex.scr keeps it: the Windows folder's, and this user's
; own copy for when that folder cannot be written.
Section /o "un.Also remove my settings" SecRemoveSettings
  Delete "$WINDIR\VortexS.txt"
  StrCpy $2 $WINDIR "" 3  ; "Windows", without "C:\"
  ; This user's folder, also when uninstalling for all users.
  SetShellVarContext current
  Delete "$LOCALAPPDATA\VirtualStore\$2\VortexS.txt"
  RMDir "$LOCALAPPDATA\VirtualStore\$2"
  RMDir "$LOCALAPPDATA\VirtualStore"
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext all
  ${EndIf}
SectionEnd

; Which install this uninstaller belongs to, in $0: the one whose entry names its
; folder, else the one whose folder it is in.
Function un.OwnMode
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 == $INSTDIR
    StrCpy $0 "AllUsers"
  ${ElseIf} $2 == $INSTDIR
    StrCpy $0 "CurrentUser"
  ${ElseIf} $INSTDIR == "$PROGRAMFILES64\${PRODUCT}"
    StrCpy $0 "AllUsers"
  ${Else}
    StrCpy $0 "CurrentUser"
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  Call un.OwnMode
  ; A mode flag that is not this install's would remove the other one's files.
  StrCpy $5 ""
  ${GetParameters} $3
  ClearErrors
  ${GetOptions} $3 "/AllUsers" $4
  ${IfNot} ${Errors}
  ${AndIf} $0 != "AllUsers"
    StrCpy $5 "/AllUsers"
  ${EndIf}
  ClearErrors
  ${GetOptions} $3 "/CurrentUser" $4
  ${IfNot} ${Errors}
  ${AndIf} $0 != "CurrentUser"
    StrCpy $5 "/CurrentUser"
  ${EndIf}
  ${If} $5 != ""
    MessageBox MB_OK|MB_ICONSTOP "This uninstaller removes ${PRODUCT} from $INSTDIR, which is not the install $5 names." /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Quit
  ${EndIf}
  ${If} $0 == "AllUsers"
    ${If} $MultiUser.Privileges != "Admin"
    ${AndIf} $MultiUser.Privileges != "Power"
      MessageBox MB_OK|MB_ICONSTOP "${MULTIUSER_INIT_TEXT_ADMINREQUIRED}" /SD IDOK
      SetErrorLevel ${EXIT_REFUSED}
      Quit
    ${EndIf}
    Call un.MultiUser.InstallMode.AllUsers
  ${Else}
    Call un.MultiUser.InstallMode.CurrentUser
  ${EndIf}
  ; What the uninstall frees, as the install recorded it.
  ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "EstimatedSize"
  SectionSetSize ${SecUnProgram} $1

  ClearErrors
  ${GetOptions} $3 "/RemoveSettings" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecRemoveSettings}
  ${EndIf}
FunctionEnd

Function un.onUninstSuccess
  ${If} ${RebootFlag}
    SetErrorLevel ${EXIT_REBOOT_NEEDED}
  ${EndIf}
FunctionEnd
