#include "platform/dialogs/PrintModuleLoader.h"

#include <dlfcn.h>

#include "platform/system/Environment.h"

namespace {

struct Loader {
  std::string file;  // empty: beside the program
  const SkeinPrintTable* table = nullptr;
};

// The module is loaded once per process, as the dynamic loader keeps it, so its table is the
// process's too.
Loader& loader() {
  static Loader state;
  return state;
}

std::string loaderError() {
  const char* said = ::dlerror();
  return said != nullptr ? said : "unknown error";
}

}  // namespace

std::string printModuleBeside(const std::string& programPath) {
  const std::size_t slash = programPath.rfind('/');
  if (slash == std::string::npos) return {};
  return programPath.substr(0, slash + 1) + PrintModuleFileName;
}

const SkeinPrintTable* printModule(std::string* why) {
  Loader& state = loader();
  if (state.table != nullptr) return state.table;
  const std::string file = state.file.empty() ? printModuleBeside(ownProgramFile()) : state.file;
  auto fail = [why](const std::string& problem) -> const SkeinPrintTable* {
    if (why != nullptr) *why = problem;
    return nullptr;
  };
  // A relative name would send dlopen searching the library path; only the one file counts.
  if (file.empty() || file.front() != '/')
    return fail("The print module " + std::string(PrintModuleFileName) + " cannot be found.");
  // Never unloaded: Qt keeps pointers into the print support it loads (its print engines
  // and dialog classes) for the rest of the run.
  void* module = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return fail(loaderError());
  ::dlerror();
  using TableFunction = const SkeinPrintTable* (*)();
  auto tableOf = reinterpret_cast<TableFunction>(::dlsym(module, SkeinPrintTableSymbol));
  if (tableOf == nullptr) return fail(loaderError());
  const SkeinPrintTable* table = tableOf();
  if (table == nullptr || table->version != SkeinPrintTableVersion)
    return fail(file + " belongs to another version of the program.");
  state.table = table;
  return table;
}

void usePrintModuleFile(const std::string& path) {
  Loader& state = loader();
  state.file = path;
  state.table = nullptr;
}
