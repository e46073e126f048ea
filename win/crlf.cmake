# cmake -DFROM=FILE -DTO=FILE -P crlf.cmake: copies a text file with Windows
# line ends, so that Notepad before Windows 10 1809 shows its lines too.
file(READ ${FROM} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO} "${text}")
