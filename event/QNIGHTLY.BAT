@echo off
rem QNIGHTLY.BAT DIR: the board's nightly bulletins in DIR, the lifetime
rem tops and then this week's and this month's, from the board's event or
rem Task Scheduler: QNIGHTLY.BAT C:\BBS\GEN > C:\BBS\QUINTARO.LOG 2>&1
rem ERRORLEVEL is not 0 when either program stops, a mistake in
rem QUINTARO.CFG included (both run with --strict). Kept beside quintaro.exe
rem and quintaro-period.exe, which it runs from its own directory.
if "%~1"=="" goto usage
cd /d "%~1"
if errorlevel 1 exit /b 1
"%~dp0quintaro.exe" --strict
if errorlevel 1 exit /b 1
"%~dp0quintaro-period.exe" week month --strict
if errorlevel 1 exit /b 1
exit /b 0
:usage
echo usage: QNIGHTLY DIR
exit /b 2
