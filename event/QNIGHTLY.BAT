@echo off
rem QNIGHTLY.BAT DIR: the board's nightly bulletins in DIR, the lifetime
rem tops and then this week's and this month's, from the board's event or
rem Task Scheduler: QNIGHTLY.BAT C:\BBS\GEN > C:\BBS\QUINTARO.LOG 2>&1
rem ERRORLEVEL is not 0 when either program stops, a mistake in
rem QUINTARO.CFG included (both run with --strict). Kept beside quintaro.exe
rem and quintaro-period.exe, which it runs from its own directory. The
rem caller's directory and variables are left as they were.
rem
rem The sysop's options for the programs are in DIR\QNIGHTLY.OPT, one a
rem line, as quintaro-nightly reads them (the sample QNIGHTLY.OPT says how).
rem What keeps other accounts from writing it is the NTFS permissions of
rem the board's directory: give write access to the sysop's account alone.
rem A link there (a reparse point) is refused, and so is a double quote in
rem a line, which no command line could pass on.
setlocal EnableExtensions DisableDelayedExpansion
if "%~1"=="" goto usage
rem pushd may leave an earlier ERRORLEVEL as it was when it succeeds.
ver >nul
pushd "%~1"
if errorlevel 1 exit /b 1
call :night
set "status=%errorlevel%"
popd
exit /b %status%

:usage
echo usage: QNIGHTLY DIR
exit /b 2

:night
rem Each program's arguments from the options file, after a dot that keeps
rem them from being empty.
set "quintaro_args=."
set "period_args=."
set "refused="
if not exist QNIGHTLY.OPT goto run
for %%f in (QNIGHTLY.OPT) do set "attributes=%%~af"
if /i "%attributes:~0,1%"=="d" (
  echo QNIGHTLY.BAT: QNIGHTLY.OPT is not a file: nothing run
  exit /b 1
)
if not "%attributes:l=%"=="%attributes%" (
  echo QNIGHTLY.BAT: QNIGHTLY.OPT is a link: nothing run
  exit /b 1
)
rem Each word after a dot, so that none is empty when it is read below.
for /f "usebackq eol=# tokens=1,2,*" %%a in ("QNIGHTLY.OPT") do (
  set "program=.%%a"
  set "option=.%%b"
  set "value=.%%c"
  call :option
  if defined refused exit /b 2
)
:run
rem Every argument is in quotes: nothing in a value is read as a command.
"%~dp0quintaro.exe" --strict %quintaro_args:~1%
if errorlevel 1 exit /b 1
"%~dp0quintaro-period.exe" week month --strict %period_args:~1%
if errorlevel 1 exit /b 1
exit /b 0

:option
rem One line: the program it is for, the option, its value. A double quote
rem is found with the quotes taken out first, before any test of the words.
set "unquoted=%program:"=%%option:"=%%value:"=%"
set "marked=%program:"=x%%option:"=x%%value:"=x%"
if not "%unquoted%"=="%marked%" (
  echo QNIGHTLY.BAT: QNIGHTLY.OPT: a double quote in a line: nothing run
  set "refused=1"
  goto :eof
)
set "program=%program:~1%"
set "option=%option:~1%"
set "value=%value:~1%"
rem A blank line (some cmd.exe give one with its CR alone).
if not defined program goto :eof
if not "%program%"=="quintaro" if not "%program%"=="quintaro-period" if not "%program%"=="both" (
  echo QNIGHTLY.BAT: QNIGHTLY.OPT: "%program%" is not quintaro, quintaro-period or both: nothing run
  set "refused=1"
  goto :eof
)
if not defined option (
  echo QNIGHTLY.BAT: QNIGHTLY.OPT: no option for %program%: nothing run
  set "refused=1"
  goto :eof
)
set "nothing="
for %%o in (--help -h --version -V --check) do if "%option%"=="%%o" set "nothing=%%o"
if defined nothing (
  echo QNIGHTLY.BAT: QNIGHTLY.OPT: %nothing% would make the night write nothing: nothing run
  set "refused=1"
  goto :eof
)
:trim
if not defined value goto add
if "%value:~-1%"==" " (
  set "value=%value:~0,-1%"
  goto trim
)
:add
rem Given to both already: a second would be refused as given twice.
if "%option%"=="--strict" goto :eof
rem Without outer quotes, so that the quotes around each argument hold.
set arg= "%option%"
if defined value set arg=%arg% "%value%"
if not "%program%"=="quintaro-period" set quintaro_args=%quintaro_args%%arg%
if not "%program%"=="quintaro" set period_args=%period_args%%arg%
goto :eof
