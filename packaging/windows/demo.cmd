@echo off
rem Runs Morvel on a fresh copy of the example coordinator setup and shows
rem what it changed.  demo.cmd [FOLDER]
rem FOLDER, made afresh on every run, defaults to demo beside this file.
setlocal
set "here=%~dp0"
set "demo=%~1"
if "%demo%"=="" set "demo=%here%demo"

rem Only a folder this script made is ever emptied.
if exist "%demo%\" if not exist "%demo%\.morvel-demo" (
  echo demo.cmd: %demo% exists and is not a demo folder; give another
  exit /b 1
)
if exist "%demo%\" rmdir /s /q "%demo%"
xcopy /e /i /q "%here%example" "%demo%" >nul
if errorlevel 1 (
  echo demo.cmd: cannot copy %here%example to %demo%
  exit /b 1
)
type nul >"%demo%\.morvel-demo"
cd /d "%demo%"

echo == The setup in %demo%: message 3 in netmail is the compiler's
dir /b netmail
echo.
echo == morvel-check N442.CTL LOG:logs\net442.log says what a run would do
"%here%morvel-check.exe" N442.CTL LOG:logs\net442.log
echo.
rem On a console the run draws its screen over the window.
echo Morvel runs next.
pause

"%here%morvel.exe" N442.CTL LOG:logs\net442.log
set "status=%errorlevel%"
echo.
pause
echo.
echo == netmail afterwards (4.msg was probed and removed again)
dir /b netmail
echo.
echo == logs\net442.log, its last entry added by this run
type logs\net442.log
echo.
echo The setup is in %demo%; run demo.cmd again for a fresh copy.
pause
exit /b %status%
