; vortex-<version>-setup.exe: installs the Vortex screen saver on Windows, built on Linux
; with Debian's NSIS (scripts/make-dist.sh). It carries both vortex.scr and installs the
; one of the system's bitness:
; - for all users (an administrator): vortex.scr in the system folder (System32), so it
;   is in every user's Screen Saver list; the uninstaller, LICENSE.txt and README.txt in
;   the program's folder (Program Files\Vortex, or the one /D= or the folder page names);
; - for the current user only (no administrator needed): vortex.scr and those files in
;   the program's folder (%LOCALAPPDATA%\Programs\Vortex, or as named), and Vortex
;   selected as that user's screen saver, since the list shows only the system folder's
;   savers.
; An upgrade keeps the folder of the install it replaces, and the user's choice of saver.
; Either way an "Apps and features" entry (in HKLM or HKCU) with a working uninstaller,
; which removes what was installed and keeps the settings unless asked to remove them.
; One install at a time: all users replaces this user's own install (and takes over the
; saver it replaced); just me is refused while Vortex is installed for all users, whose
; copy is in this user's list already.
; A running saver holds vortex.scr: it is ended first (a saver loses nothing by that);
; a file still in use is replaced or removed when Windows restarts, and the exit code
; says so (3010).
; Silent: /S, with /AllUsers or /CurrentUser, /Downgrade to replace a newer version,
; /SelectSaver to select Vortex on an upgrade too, and /D=FOLDER (last); the uninstaller
; knows which install it belongs to and takes /S and /RemoveSettings (a mode flag, if
; given, must be its own).
;   makensis -DVERSION=2.1.1 -DVERSION_QUAD=2.1.1.0 -DSCR64=... -DSCR64_KB=... \
;     -DSCR32=... -DSCR32_KB=... -DDOCS_KB=... -DICON=... -DLICENSE=... \
;     -DLICENSE_TXT=... -DREADME_TXT=... -DOUTFILE=... vortex.nsi
Unicode true
ManifestDPIAware true

!define PRODUCT "Vortex"
!define PUBLISHER "The Vortex developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vortex"
!define DESKTOP_KEY "Control Panel\Desktop"
; Windows' "the change is made when the computer restarts" exit code.
!define EXIT_REBOOT_NEEDED 3010
!define EXIT_REFUSED 2
; Where Windows keeps the renames it makes when it restarts.
!define SESSION_MANAGER_KEY "SYSTEM\CurrentControlSet\Control\Session Manager"
!define PENDING_RENAMES "PendingFileRenameOperations"
!define REG_MULTI_SZ 7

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

Var ScrFolder    ; where vortex.scr goes
Var Checked      ; 1 once the chosen mode has been found possible
Var GivenFolder  ; the folder /D= names, or ""
Var FolderNote   ; the folder page's text, for the mode chosen
Var RestartNote  ; what the restart does, for the Finish page
Var SpaceLabel   ; "Space required: ", or what the uninstaller frees
Var ScrKB        ; the size of the vortex.scr installed, in KiB
Var Upgrade      ; 1 when an install of Vortex is there already
Var NewFolders   ; the folders this install made, deepest first, each ended by "|"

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
; Swapping a screen saver is no reason to restart now: later is the default, and the
; page says what the restart does.
!define MUI_FINISHPAGE_REBOOTLATER_DEFAULT
!define MUI_FINISHPAGE_TEXT_REBOOT "$RestartNote"
; The folder page, for all users, says where vortex.scr goes instead.
!define MUI_DIRECTORYPAGE_TEXT_TOP "$FolderNote"

!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!define MULTIUSER_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!define MULTIUSER_PAGE_CUSTOMFUNCTION_LEAVE ModeChosen
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!define MUI_PAGE_CUSTOMFUNCTION_PRE ComponentsPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_PRE FolderPre
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_CUSTOMFUNCTION_SHOW ShowTitle
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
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
; The uninstaller frees the space it shows: each sets its own word.
SpaceTexts "$SpaceLabel"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} screen saver setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 the Vortex developers"


; The 64-bit registry on 64-bit Windows: the installer is a 32-bit program and would
; write to the 32-bit view. (Likewise it would see SysWOW64 for System32: the file
; operations there turn that redirection off.)
; The program's folder: the one /D= names, else the one of the install of this mode
; that this one replaces, else the mode's own (which MultiUser has set).
Function ChooseViews
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
  ${If} $MultiUser.InstallMode == "AllUsers"
    ReadRegStr $R9 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${Else}
    ReadRegStr $R9 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
  ${ElseIf} $R9 != ""
    StrCpy $INSTDIR $R9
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

; Takes the rename of $0.new, waiting for the restart, off Windows' list of pending
; renames (pairs of names, each ended by a 0, the list by one more): with that file
; gone, the rename would find nothing to move. The list is the system's (HKLM): without
; the right to change it, the rename stays, harmless.
!macro CancelRename UN
Function ${UN}CancelRename
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  Push $R8
  ; HKEY_LOCAL_MACHINE; KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY
  System::Call 'advapi32::RegOpenKeyExW(p 0x80000002, w "${SESSION_MANAGER_KEY}", i 0, i 0x103, *p .R0) i .R1'
  ${If} $R1 == 0
    System::Call 'advapi32::RegQueryValueExW(p R0, w "${PENDING_RENAMES}", p 0, p 0, p 0, *i 0 R2) i .R1'
    ${If} $R1 == 0
      ; Room for the list, 4 zero bytes in case its end is missing, and the pairs kept.
      IntOp $R1 $R2 + 4
      IntOp $R1 $R1 * 2
      System::Alloc $R1
      Pop $R3
      System::Call 'advapi32::RegQueryValueExW(p R0, w "${PENDING_RENAMES}", p 0, p 0, p R3, *i R2 R2) i .R1'
      ${If} $R1 == 0
        IntOp $R4 $R3 + $R2  ; the list's end
        IntOp $R5 $R4 + 4    ; where the pairs kept go
        StrCpy $R6 $R3
        ${Do}
          System::Call 'kernel32::lstrlenW(p R6) i .R1'
          ${If} $R6 >= $R4
          ${OrIf} $R1 == 0
            ${Break}
          ${EndIf}
          System::Call '*$R6(&w${NSIS_MAX_STRLEN} .R8)'
          IntOp $R1 $R1 + 1
          IntOp $R1 $R1 * 2
          IntOp $R7 $R6 + $R1  ; the second name
          System::Call 'kernel32::lstrlenW(p R7) i .R1'
          IntOp $R1 $R1 + 1
          IntOp $R1 $R1 * 2
          IntOp $R7 $R7 + $R1  ; the next pair
          IntOp $R1 $R7 - $R6
          ${If} $R8 != "\??\$0.new"
            System::Call 'kernel32::RtlMoveMemory(p R5, p R6, i R1)'
            IntOp $R5 $R5 + $R1
          ${EndIf}
          StrCpy $R6 $R7
        ${Loop}
        IntOp $R7 $R6 - $R3  ; the pairs read
        IntOp $R1 $R4 + 4
        IntOp $R6 $R5 - $R1  ; the pairs kept
        ${If} $R6 == 0
          System::Call 'advapi32::RegDeleteValueW(p R0, w "${PENDING_RENAMES}")'
        ${ElseIf} $R6 != $R7
          IntOp $R6 $R6 + 2  ; the list's end, a 0 already there
          System::Call 'advapi32::RegSetValueExW(p R0, w "${PENDING_RENAMES}", i 0, i ${REG_MULTI_SZ}, p R1, i R6)'
        ${EndIf}
      ${EndIf}
      System::Free $R3
    ${EndIf}
    System::Call 'advapi32::RegCloseKey(p R0)'
  ${EndIf}
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd
!macroend
!insertmacro CancelRename ""
!insertmacro CancelRename un.

; Removes vortex.scr ($0), or has Windows remove it when it restarts if it is still in
; use, which is said, and sets the reboot flag. A replacement waiting beside it
; (vortex.scr.new) goes first, and its rename with it: the restart would otherwise put
; it in vortex.scr's place, a saver without an entry. If even that one cannot go now,
; the restart removes vortex.scr after its rename.
!macro RemoveScr UN
Function ${UN}RemoveScr
  ${DisableX64FSRedirection}
  StrCpy $R7 ""
  ${If} ${FileExists} "$0.new"
    ClearErrors
    Delete "$0.new"
    ${If} ${Errors}
      Delete /REBOOTOK "$0.new"
      StrCpy $R7 "at restart"
    ${Else}
      Call ${UN}CancelRename
    ${EndIf}
  ${EndIf}
  ClearErrors
  Delete $0
  ${If} ${Errors}
  ${OrIf} $R7 != ""
    ; MOVEFILE_DELAY_UNTIL_REBOOT, also for a file the rename has yet to make.
    System::Call 'kernel32::MoveFileExW(w r0, p 0, i 4)'
    SetRebootFlag true
    StrCpy $RestartNote "$0 is in use: it is removed when Windows restarts."
    DetailPrint $RestartNote
    MessageBox MB_OK|MB_ICONINFORMATION $RestartNote /SD IDOK
  ${EndIf}
  ${EnableX64FSRedirection}
FunctionEnd
!macroend
!insertmacro RemoveScr ""
!insertmacro RemoveScr un.

; Removes the folders an install made ($7: each ended by "|", deepest first), each if
; empty; a folder that was there before is not in the list and stays. At the restart,
; after vortex.scr, if that goes only then.
!macro RemoveFolders UN
Function ${UN}RemoveFolders
  ${DoWhile} $7 != ""
    StrCpy $R4 0
    ${Do}
      StrCpy $R3 $7 1 $R4
      ${If} $R3 == "|"
      ${OrIf} $R3 == ""
        ${Break}
      ${EndIf}
      IntOp $R4 $R4 + 1
    ${Loop}
    StrCpy $R3 $7 $R4
    IntOp $R4 $R4 + 1
    StrCpy $7 $7 "" $R4
    ${If} ${RebootFlag}
      RMDir /REBOOTOK $R3
    ${Else}
      RMDir $R3
    ${EndIf}
  ${Loop}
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

; Says, for all users, that the folder holds the uninstaller while vortex.scr goes where
; every user's Screen Saver list finds it.
Function FolderPre
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $FolderNote "Setup will install the uninstaller of ${PRODUCT} in the following folder, and vortex.scr in $SYSDIR, where every user's Screen Saver list finds it. To install in a different folder, click Browse and select another folder. $_CLICK"
  ${Else}
    StrCpy $FolderNote "Setup will install ${PRODUCT} just for you in the following folder. To install in a different folder, click Browse and select another folder. $_CLICK"
  ${EndIf}
FunctionEnd

Function FinishShow
  Call ShowTitle
  ; MUI gives "Reboot now" the focus, which would select it at a key press.
  ${If} ${RebootFlag}
    ${NSD_SetFocus} $mui.FinishPage.RebootLater
  ${EndIf}
FunctionEnd

; An install that this one replaces, of the registry root SHCTX stands for: its
; vortex.scr unless it is the one about to be written, and, when its folder is another
; one, its files and the folders it made; if it was this user's saver, the new copy
; takes its place. Out: $8, the saver it replaced when the choice moves to the new
; copy, else ""; $9, the folders it made here when its folder is this one.
Function RemoveEarlierInstall
  StrCpy $8 ""
  StrCpy $9 ""
  ReadRegStr $6 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $6 == ""
    Return
  ${EndIf}
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "VortexScreenSaver"
  ; An older release kept no list (an empty one is a list): its folder was its own.
  ClearErrors
  ReadRegStr $7 SHCTX "${UNINSTALL_KEY}" "CreatedFolders"
  ${If} ${Errors}
    StrCpy $7 "$6|"
  ${EndIf}
  ${If} $0 != "$ScrFolder\vortex.scr"
    DetailPrint "Removing ${PRODUCT} from $0"
    Call RemoveScr
  ${EndIf}
  ${If} $6 == $INSTDIR
    StrCpy $9 $7
  ${Else}
    Delete "$6\uninstall.exe"
    Delete "$6\LICENSE.txt"
    Delete "$6\README.txt"
    Call RemoveFolders
  ${EndIf}
  ReadRegStr $7 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  ${If} $7 == $0
  ${AndIf} $0 != "$ScrFolder\vortex.scr"
    WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$ScrFolder\vortex.scr"
    ReadRegStr $8 SHCTX "${UNINSTALL_KEY}" "PreviousScreenSaver"
  ${EndIf}
FunctionEnd

; The folders that writing into $INSTDIR makes, deepest first, in $NewFolders; $9, the
; ones an earlier install here made, is kept when this one makes none.
Function FindNewFolders
  StrCpy $NewFolders ""
  StrCpy $R5 $INSTDIR
  ${DoUntil} ${FileExists} "$R5\*.*"
    StrCpy $NewFolders "$NewFolders$R5|"
    ${GetParent} $R5 $R5
    ${If} $R5 == ""
      ${Break}
    ${EndIf}
  ${Loop}
  ${If} $NewFolders == ""
    StrCpy $NewFolders $9
  ${EndIf}
FunctionEnd

Section "Vortex screen saver" SecProgram
  SectionIn RO
  ; The folder may have changed on the install mode and folder pages.
  ${If} $MultiUser.InstallMode == "CurrentUser"
    StrCpy $ScrFolder $INSTDIR
  ${EndIf}
  Call EndRunningSavers
  ; This user's own install, which one for all users replaces; its entry goes.
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext current
    Call RemoveEarlierInstall
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    SetShellVarContext all
    ${If} $8 != ""
      WriteRegStr HKLM "${UNINSTALL_KEY}" "PreviousScreenSaver" $8
    ${EndIf}
  ${EndIf}
  ; The earlier install of this mode, here or in another folder.
  Call RemoveEarlierInstall
  Call FindNewFolders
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
    StrCpy $RestartNote "$ScrFolder\vortex.scr is in use: Windows puts this version in its place when it next restarts."
    DetailPrint $RestartNote
    MessageBox MB_OK|MB_ICONINFORMATION "$ScrFolder\vortex.scr is in use: it is replaced when Windows restarts." /SD IDOK
  ${Else}
    Rename "$ScrFolder\vortex.scr.new" "$ScrFolder\vortex.scr"
  ${EndIf}
  ${EnableX64FSRedirection}
  SetOutPath $INSTDIR
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The licence's notice goes with every copy.
  File "/oname=LICENSE.txt" "${LICENSE_TXT}"
  File "/oname=README.txt" "${README_TXT}"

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
  ; The install folder, and vortex.scr when it is elsewhere (System32); beside one in
  ; use, the new one waiting for the restart takes its place, not room of its own.
  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  ${If} $MultiUser.InstallMode == "AllUsers"
    IntOp $2 $2 + $ScrKB
  ${ElseIf} ${FileExists} "$INSTDIR\vortex.scr.new"
    IntOp $2 $2 - $ScrKB
  ${EndIf}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $2
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "VortexScreenSaver" "$ScrFolder\vortex.scr"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "CreatedFolders" $NewFolders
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

; Whether an install of Vortex is there already, in $Upgrade (1 or ""): of the chosen
; mode, or this user's own under one for all users.
Function FindUpgrade
  StrCpy $Upgrade ""
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $MultiUser.InstallMode == "AllUsers"
    ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $0 "$0$1"
  ${EndIf}
  ${If} $0 != ""
    StrCpy $Upgrade 1
  ${EndIf}
FunctionEnd

; A first install selects Vortex: just for me it must (shown ticked and greyed), for all
; users the box may be unticked. An upgrade keeps the user's choice unless /SelectSaver
; asks otherwise: the box starts unticked.
Function PresetSaverChoice
  Call FindUpgrade
  SectionGetFlags ${SecSelect} $0
  IntOp $1 ${SF_RO} ~
  IntOp $0 $0 & $1
  IntOp $0 $0 | ${SF_SELECTED}
  ${If} $Upgrade == 1
    ${GetParameters} $2
    ClearErrors
    ${GetOptions} $2 "/SelectSaver" $3
    ${If} ${Errors}
      IntOp $1 ${SF_SELECTED} ~
      IntOp $0 $0 & $1
    ${EndIf}
  ${ElseIf} $MultiUser.InstallMode == "CurrentUser"
    IntOp $0 $0 | ${SF_RO}
  ${EndIf}
  SectionSetFlags ${SecSelect} $0
FunctionEnd

Function ComponentsPre
  ${If} $Checked != 1  ; no install mode page (not an administrator)
    StrCpy $R2 ""
    Call ConfirmInstall
  ${EndIf}
  Call PresetSaverChoice
FunctionEnd

Function .onInit
  ; /D= is the only way $INSTDIR is set this early.
  StrCpy $GivenFolder $INSTDIR
  StrCpy $SpaceLabel "Space required: "
  !insertmacro MULTIUSER_INIT
  ; One vortex.scr is installed, not both, with the licence and the README.
  ${If} ${RunningX64}
    StrCpy $ScrKB ${SCR64_KB}
  ${Else}
    StrCpy $ScrKB ${SCR32_KB}
  ${EndIf}
  IntOp $0 $ScrKB + ${DOCS_KB}
  SectionSetSize ${SecProgram} $0
  Call PresetSaverChoice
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
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  ; Only the folders the install made; an older release kept no list (an empty one is
  ; a list): its folder was its own.
  ClearErrors
  ReadRegStr $7 SHCTX "${UNINSTALL_KEY}" "CreatedFolders"
  ${If} ${Errors}
    StrCpy $7 "$INSTDIR|"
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
  StrCpy $SpaceLabel "Space freed: "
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
    ${If} $0 == "AllUsers"
      StrCpy $4 "installed for all users"
    ${Else}
      StrCpy $4 "installed just for you"
    ${EndIf}
    MessageBox MB_OK|MB_ICONSTOP "$5 names another install: this uninstaller removes ${PRODUCT} $4, from $INSTDIR. To remove it, use /$0 or no flag." /SD IDOK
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
