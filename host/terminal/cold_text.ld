/* korvandel's code that a start and quit never run, after the code they do.
   The kernel maps a program's text 64 KB at a time around each page that
   runs, so cold code between hot functions makes a start map windows it
   hardly uses. This adds one output section after the text's last one and
   leaves the rest of the default script as it is (INSERT: the patterns
   here take their sections first).
   What goes there:
   - the compiler's cold sections (our [[gnu::cold]] functions and the
     cold parts split from others), except pc/dos.cpp's: the catch of a
     program's end, which every quit runs, is one of them;
   - the run-time's demangler, verbose terminate handler, the throws of
     the standard exceptions and their classes: reached only on an error;
   - --png and --print: the picture, its PNG encoder and the document's
     text export (not the headless run they drive: its state is built and
     torn down at every start and exit).
   An archive here must hold no static object of its own: the patterns
   would take its constructor's section with the rest. */
SECTIONS
{
  .text.unlikely :
  {
    EXCLUDE_FILE (*libpc.a:dos.cpp.o) *(.text.unlikely .text.*_unlikely .text.unlikely.*)
    *libstdc++.a:cp-demangle.o(.text .text.*)
    *libstdc++.a:vterminate.o(.text .text.*)
    *libstdc++.a:functexcept.o(.text .text.*)
    *libstdc++.a:snprintf_lite.o(.text .text.*)
    *libstdc++.a:stdexcept.o(.text .text.*)
    *libstdc++.a:cow-stdexcept.o(.text .text.*)
    *libpng_export.a:*(.text .text.*)
    *libpng_encoder.a:*(.text .text.*)
    *libvga_raster.a:*(.text .text.*)
    *libdocument_export.a:*(.text .text.*)
  }
}
INSERT AFTER .fini;
