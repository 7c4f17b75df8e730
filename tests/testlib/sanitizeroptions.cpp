// Leak reports of the desktop libraries are theirs, not ours: GLib, GTK, D-Bus and
// fontconfig keep process-lifetime caches that they never free. The program's own leaks
// are still reported. The ODBC installer library keeps what it read of the ini files for the
// process too.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libfontconfig.so\n"
           "leak:libpango\n"
           "leak:libcairo.so\n"
           "leak:libatk\n"
           "leak:libX11.so\n"
           "leak:libharfbuzz.so\n"
           "leak:libgdk_pixbuf\n"
           "leak:libodbcinst.so\n";
}
