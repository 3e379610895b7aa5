#pragma once
// The print module's interface: a table of plain functions that the module skein-print.so
// hands out, so that only the module links Qt's print support and the program loads it
// when the user prints (Printing.h is what the program uses). Nothing but pointers, integers
// and UTF-16 text crosses it.

#include <cstddef>

class QPrinter;
class QWidget;

// A printer with the painter that draws on it: one device context of Printing.h.
struct SkeinPrintDevice;

// The print dialog's record as it crosses the table: flags and page limits in, the choice
// out (see PRINTDLG in Printing.h).
struct SkeinPrintChoice {
  unsigned long flags;
  int fromPage;
  int toPage;
  int minPage;
  int maxPage;
  int copies;
};

// Grows by one whenever the table or what its functions mean changes: a module of another
// version is refused, not called.
inline constexpr unsigned SkeinPrintTableVersion = 1;

extern "C" {
struct SkeinPrintTable {
  unsigned version;
  // Takes the printer (never null) over; release ends a job still running and frees both.
  SkeinPrintDevice* (*adopt)(QPrinter* printer);
  void (*release)(SkeinPrintDevice* device);
  QPrinter* (*printer)(SkeinPrintDevice* device);
  int (*sheets)(const SkeinPrintDevice* device);
  // The escapes and TextOut of Printing.h, the text already as it goes on paper.
  int (*escape)(SkeinPrintDevice* device, int escape);
  int (*textOut)(SkeinPrintDevice* device, int x, int y, const char16_t* text, std::size_t length);
  int (*printableColumns)(SkeinPrintDevice* device);
  int (*defaultPrintableColumns)();
  // Runs the print dialog over owner (may be null). On OK: nonzero, the choice filled in
  // and *device the chosen printer's device context, the caller's to release.
  int (*printDialog)(QWidget* owner, SkeinPrintChoice* choice, SkeinPrintDevice** device);
};

// The one symbol the module exports; the program finds it by this name.
const SkeinPrintTable* skein_print_table();
}

inline constexpr char SkeinPrintTableSymbol[] = "skein_print_table";
