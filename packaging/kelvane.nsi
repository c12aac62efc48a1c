; Kelvane's setup program for one width of Windows, built on Linux with makensis:
;   makensis -INPUTCHARSET UTF8 -DARCH=x86|x64 -DBINDIR=... -DOUTFILE=... -DVERSION=... kelvane.nsi
; It installs the programs of BINDIR (Kelvane.exe when the build has it, kelvane-cli.exe,
; Zentrik.dll) into Program Files\Kelvane and makes the empty upload log where there is none.
; The workstation's own files, skp.dll (the vendor's device library), set.ini and Uplog.mdb,
; are never overwritten and never removed, also not by the uninstaller.
; Silent: Kelvane-Setup-x64.exe /S [/DEMO] [/D=DIR]; /DEMO selects the demo component.
Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define STARTMENU "$SMPROGRAMS\Kelvane"

Name "Kelvane"
Caption "Kelvane ${VERSION} 安装程序（${ARCH}）"
BrandingText "Kelvane ${VERSION}"
OutFile "${OUTFILE}"
!if "${ARCH}" == "x64"
  InstallDir "$PROGRAMFILES64\Kelvane"
!else
  InstallDir "$PROGRAMFILES\Kelvane"
!endif
ShowInstDetails show
ShowUninstDetails show

Var FinishText

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_TITLE "Kelvane 安装完成"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Both widths use the registry view of their own programs, so that the uninstall entry and the
; program's autostart value lie where a program of this width reads and writes them.
!macro KelvaneSetViews
  SetShellVarContext all
  !if "${ARCH}" == "x64"
    SetRegView 64
  !endif
!macroend

Section "Kelvane 程序" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  !if /FileExists "${BINDIR}/Kelvane.exe"
    File "${BINDIR}/Kelvane.exe"
  !endif
  File "${BINDIR}/kelvane-cli.exe"
  File "${BINDIR}/Zentrik.dll"

  ; The program never makes its upload log; kelvane-cli.exe init makes an empty one and
  ; leaves one that is there alone. It also leaves a set.ini that is there (the disks'
  ; passwords) to the administrators and SYSTEM only, as every write of the program does.
  nsExec::ExecToLog '"$INSTDIR\kelvane-cli.exe" init'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_OK|MB_ICONEXCLAMATION "未能在 $INSTDIR 中创建上传日志 Uplog.mdb，或未能将 set.ini 设为仅管理员可读写。$\r$\n请以管理员身份运行：kelvane-cli.exe init" /SD IDOK
  ${EndIf}

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "${STARTMENU}"
  !if /FileExists "${BINDIR}/Kelvane.exe"
    CreateShortcut "${STARTMENU}\Kelvane 机动车发票导出.lnk" "$INSTDIR\Kelvane.exe"
  !endif
  ; A console in the program directory, where a technician checks the installation.
  CreateShortcut "${STARTMENU}\Kelvane 命令行.lnk" "$SYSDIR\cmd.exe" \
    '/k cd /d "$INSTDIR" && kelvane-cli.exe --help' "$SYSDIR\cmd.exe"
  CreateShortcut "${STARTMENU}\卸载 Kelvane.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kelvane 机动车发票导出（${ARCH}）"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Our stand-in device library with a demo disk, for demonstrations without a tax disk. It is
; never put over an skp.dll that is there: that one is the vendor's.
Section /o "演示用模拟税控盘（模拟 skp.dll 与演示数据，仅供演示，勿用于开票电脑）" SecDemo
  ${If} ${FileExists} "$INSTDIR\skp.dll"
    DetailPrint "已有 skp.dll，保留原文件，未安装演示用模拟税控盘。"
  ${Else}
    SetOutPath "$INSTDIR"
    File "${BINDIR}/skp.dll"
    File "${BINDIR}/skp-demo.exe"
    nsExec::ExecToLog '"$INSTDIR\skp-demo.exe" --if-absent "$INSTDIR\skpdisk"'
    Pop $0
  ${EndIf}
SectionEnd

; The last page tells whether the device library is there yet.
Section "-FinishText"
  ${If} ${FileExists} "$INSTDIR\skp.dll"
    StrCpy $FinishText "Kelvane 已安装到 $INSTDIR。$\r$\n$\r$\n检查安装：在“开始”菜单打开“Kelvane 命令行”，运行 kelvane-cli.exe log。"
  ${Else}
    StrCpy $FinishText "Kelvane 已安装到 $INSTDIR。$\r$\n$\r$\n尚未找到税控盘厂商的设备库 skp.dll。请运行厂商的安装程序，或将厂商提供的 skp.dll 复制到 $INSTDIR，然后再启动 Kelvane。$\r$\n$\r$\n本安装程序不会覆盖或删除 skp.dll、set.ini 和 Uplog.mdb。"
    DetailPrint "尚未找到 skp.dll：请将税控盘厂商的 skp.dll 放入 $INSTDIR。"
  ${EndIf}
SectionEnd

Function .onInit
  !if "${ARCH}" == "x64"
    ${IfNot} ${RunningX64}
      MessageBox MB_OK|MB_ICONSTOP "此安装程序用于 64 位 Windows。请使用 Kelvane-Setup-x86.exe。" /SD IDOK
      Abort
    ${EndIf}
  !endif
  !insertmacro KelvaneSetViews
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/DEMO" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDemo}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Only what the setup program put there; the device library, the settings, the upload log
  ; and the demo disk's data stay, and with them the folder.
  Delete "$INSTDIR\Kelvane.exe"
  Delete "$INSTDIR\kelvane-cli.exe"
  Delete "$INSTDIR\Zentrik.dll"
  Delete "$INSTDIR\skp-demo.exe"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${STARTMENU}\*.lnk"
  RMDir "${STARTMENU}"
  ; The autostart value Kelvane.exe writes would start a program that is gone.
  DeleteRegValue HKLM "${RUN_KEY}" "Kelvane"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
  !insertmacro KelvaneSetViews
FunctionEnd
