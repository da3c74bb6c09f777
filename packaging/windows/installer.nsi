; The Windows installer: puts the programs, the administrator's guide and the
; licence under Program Files, Start-menu entries for the window program and
; the guide, and an uninstaller registered in the system's list of programs.
; Arabic, right to left; /S installs or uninstalls silently. The database client library is
; not installed: the school's own is used.
;
; Built by packaging/windows/CMakeLists.txt, which defines:
;   ELEVE_VERSION        the project's version (1.1)
;   ELEVE_VERSION_QUAD   the same in four numbers (1.1.0.0)
;   ELEVE_TARGET         amd64-unicode for the 64-bit build, else x86-unicode
;   ELEVE_OUTFILE        the setup program to write
;   ELEVE_ICON           program.ico
;   ELEVE_LICENSE        LICENSE
;   ELEVE_PROGRAMS       programs.nsh: the macros that install and remove the
;                        programs built
;   ELEVE_GUIDE          guide.nsh: the macros that install and remove the guide
;                        (guide\index.html) and its pictures (screenshots\)
;   ELEVE_WINDOW_PROGRAM the window program's file name, when it is built

Unicode true
Target ${ELEVE_TARGET}
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include ${ELEVE_PROGRAMS}
!include ${ELEVE_GUIDE}

!define ELEVE_NAME "نقل المعطيات"
!define ELEVE_GUIDE_NAME "دليل الاستعمال"
!define ELEVE_PUBLISHER "the eleve-transfer authors"
!define ELEVE_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\eleve-transfer"

Name "${ELEVE_NAME}"
OutFile "${ELEVE_OUTFILE}"
!if "${ELEVE_TARGET}" == "amd64-unicode"
  InstallDir "$PROGRAMFILES64\eleve-transfer"
!else
  InstallDir "$PROGRAMFILES\eleve-transfer"
!endif
; Program Files and the machine's list of programs need an administrator.
RequestExecutionLevel admin
ShowInstDetails show
; The line above the buttons names the program, not the installer's maker.
BrandingText "eleve-transfer ${ELEVE_VERSION}"
ShowUninstDetails show

VIProductVersion ${ELEVE_VERSION_QUAD}
VIFileVersion ${ELEVE_VERSION_QUAD}
VIAddVersionKey /LANG=0 ProductName "eleve-transfer"
VIAddVersionKey /LANG=0 FileDescription "${ELEVE_NAME}: برنامج التنصيب"
VIAddVersionKey /LANG=0 CompanyName "${ELEVE_PUBLISHER}"
VIAddVersionKey /LANG=0 LegalCopyright "Copyright (c) 2026 ${ELEVE_PUBLISHER}. MIT licence."
VIAddVersionKey /LANG=0 FileVersion ${ELEVE_VERSION}
VIAddVersionKey /LANG=0 ProductVersion ${ELEVE_VERSION}

!define MUI_ICON "${ELEVE_ICON}"
!define MUI_UNICON "${ELEVE_ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
; The language file's own text for this button ends with its "&", which the
; button then shows.
!define MUI_LICENSEPAGE_BUTTON "&موافق"
!insertmacro MUI_PAGE_LICENSE "${ELEVE_LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!ifdef ELEVE_WINDOW_PROGRAM
  !define MUI_FINISHPAGE_RUN "$INSTDIR\${ELEVE_WINDOW_PROGRAM}"
!endif
; The last page offers to open the guide in the default browser.
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\guide\index.html"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "افتح ${ELEVE_GUIDE_NAME}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The language file lays every page out right to left.
!insertmacro MUI_LANGUAGE "Arabic"

Function .onInit
  ; Shortcuts and the list of programs for every user of the machine.
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "install"
  SetOutPath "$INSTDIR"
  !insertmacro EleveInstallPrograms
  File "/oname=LICENSE.txt" "${ELEVE_LICENSE}"
  !insertmacro EleveInstallGuide
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${ELEVE_GUIDE_NAME}.lnk" "$INSTDIR\guide\index.html"
  ; An earlier version installed the developers' README.
  Delete "$INSTDIR\README.md"

!ifdef ELEVE_WINDOW_PROGRAM
  CreateShortcut "$SMPROGRAMS\${ELEVE_NAME}.lnk" "$INSTDIR\${ELEVE_WINDOW_PROGRAM}" "" \
                 "$INSTDIR\${ELEVE_WINDOW_PROGRAM}" 0
  !define ELEVE_DISPLAY_ICON "$INSTDIR\${ELEVE_WINDOW_PROGRAM},0"
!else
  !define ELEVE_DISPLAY_ICON "$INSTDIR\uninstall.exe,0"
!endif

  WriteRegStr HKLM "${ELEVE_UNINSTALL_KEY}" "DisplayName" "${ELEVE_NAME}"
  WriteRegStr HKLM "${ELEVE_UNINSTALL_KEY}" "DisplayIcon" "${ELEVE_DISPLAY_ICON}"
  WriteRegStr HKLM "${ELEVE_UNINSTALL_KEY}" "DisplayVersion" "${ELEVE_VERSION}"
  WriteRegStr HKLM "${ELEVE_UNINSTALL_KEY}" "Publisher" "${ELEVE_PUBLISHER}"
  WriteRegStr HKLM "${ELEVE_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${ELEVE_UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${ELEVE_UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${ELEVE_UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${ELEVE_UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${ELEVE_UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "uninstall"
  !insertmacro EleveRemovePrograms
  !insertmacro EleveRemoveGuide
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${ELEVE_NAME}.lnk"
  Delete "$SMPROGRAMS\${ELEVE_GUIDE_NAME}.lnk"
  DeleteRegKey HKLM "${ELEVE_UNINSTALL_KEY}"
SectionEnd
