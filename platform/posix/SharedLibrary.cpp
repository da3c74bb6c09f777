/*
 * Opens the first loadable library from a list of names and looks up symbols in it.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace eleve::platform {

std::unique_ptr<SharedLibrary> SharedLibrary::LoadFirst(const std::vector<std::string>& names, std::string& tried) {
  tried.clear();
  for (const std::string& name : names) {
    // RTLD_NOW makes unresolved functions fail here, while another name can still be tried.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle != nullptr) return std::unique_ptr<SharedLibrary>(new SharedLibrary(handle, name));
    // dlerror clears its message when read, so it's called once.
    const char* why = dlerror();
    if (!tried.empty()) tried += "; ";
    tried += why != nullptr ? why : name + ": not found";
  }
  return nullptr;
}

void* SharedLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

std::vector<std::string> DatabaseClientNames() { return {"libfbclient.so.2"}; }

}  // namespace eleve::platform
