; The Windows installer: the game for the player who runs it, with no
; administrator rights, in %LOCALAPPDATA%\Programs\Kvadriks, a Start-menu
; entry and an uninstaller. The tree it installs is the portable copy's with
; the program in bin\ and its desktop entry in share\applications\: the
; layout by which the game knows an installed copy, which keeps the player's
; files in %LOCALAPPDATA%\kvadriks. The uninstaller removes the program and
; leaves those files.
;   makensis -DVERSION=1.0.0 -DTREE=<installed tree> -DICON=<.ico> -DFILELIST=<uninstall list>
;            -DOUTFILE=<setup.exe> kvadriks.nsi   (scripts/windows.sh)
; A 64-bit installer for the 64-bit game (it runs where the game does).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
!include "MUI2.nsh"

Name "Квадрикс ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kvadriks"
InstallDirRegKey HKCU "Software\Kvadriks" "InstallDir"
BrandingText "Команда Квадрикс"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "Квадрикс"
VIAddVersionKey /LANG=1049 "CompanyName" "Команда Квадрикс"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка игры Квадрикс"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "© Команда Квадрикс, лицензия MIT"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\bin\kvadriks.exe"
!insertmacro MUI_PAGE_LICENSE "${TREE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kvadriks"

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${TREE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Квадрикс.lnk" "$INSTDIR\bin\kvadriks.exe"
  WriteRegStr HKCU "Software\Kvadriks" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Квадрикс"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Команда Квадрикс"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\bin\kvadriks.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: the player's history and settings live
; in %LOCALAPPDATA%\kvadriks and stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Квадрикс.lnk"
  !include "${FILELIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Kvadriks"
SectionEnd
