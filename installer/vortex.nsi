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
; Silent: /S, with /AllUsers or /CurrentUser; the uninstaller takes /S and
; /RemoveSettings.
;   makensis -DVERSION=2.1 -DSCR64=... -DSCR32=... -DICON=... -DOUTFILE=... vortex.nsi
Unicode true
ManifestDPIAware true

!define PRODUCT "Vortex"
!define PUBLISHER "The Vortex developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vortex"
!define DESKTOP_KEY "Control Panel\Desktop"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
SetCompressor /SOLID lzma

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
!include x64.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Open Screen Saver Settings"
!define MUI_FINISHPAGE_RUN_FUNCTION OpenScreenSaverSettings

!insertmacro MUI_PAGE_LICENSE "${__FILEDIR__}/../LICENSE"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} screen saver setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 the Vortex developers"

Var ScrFolder  ; where vortex.scr goes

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

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function OpenScreenSaverSettings
  ExecShell "" "$SYSDIR\control.exe" "desk.cpl,,@screensaver"
FunctionEnd

Section "Vortex screen saver" SecProgram
  SectionIn RO
  ; The folder may have changed on the install mode page.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    StrCpy $ScrFolder $INSTDIR
  ${EndIf}
  ${If} ${RunningX64}
    ${DisableX64FSRedirection}
    SetOutPath $ScrFolder
    File "/oname=vortex.scr" "${SCR64}"
    ${GetSize} "$ScrFolder" "/M=vortex.scr /S=0K /G=0" $5 $3 $4
    ${EnableX64FSRedirection}
  ${Else}
    SetOutPath $ScrFolder
    File "/oname=vortex.scr" "${SCR32}"
    ${GetSize} "$ScrFolder" "/M=vortex.scr /S=0K /G=0" $5 $3 $4
  ${EndIf}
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
  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  IntOp $2 $2 + $5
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

Function .onSelChange
  ${If} $MultiUser.InstallMode == "CurrentUser"
    !insertmacro SelectSection ${SecSelect}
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
  ${DisableX64FSRedirection}
  Delete $0
  ${EnableX64FSRedirection}
  Delete "$INSTDIR\uninstall.exe"
  RMDir $INSTDIR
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
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext all
  ${EndIf}
SectionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/RemoveSettings" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecRemoveSettings}
  ${EndIf}
FunctionEnd
