// Component types by name, so data files can say {"type": "Button"}. Every room offers a
// register_<room>_types(TypeRegistry&) and the app (or a test, or the level checker) calls the
// ones it needs; nothing registers itself during static initialisation.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/data/data_error.h"

namespace eng {

class TypeRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  // Registers T under T::static_type_name(). Registering a name again replaces the factory, so
  // calling a room's register function twice is harmless.
  template <class T>
  void add() {
    add(T::static_type_name(), [] { return std::unique_ptr<Component>(std::make_unique<T>()); });
  }
  void add(std::string name, Factory factory);

  // A fresh component of that type, or null for a name nobody registered.
  std::unique_ptr<Component> create(std::string_view name) const;
  bool contains(std::string_view name) const;
  // Sorted by name.
  std::vector<std::string> names() const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

// Mistakes in the registered types' field lists that no data file could reveal on its own: a
// factory whose component reports another type name, empty or repeated field names, fields named
// "type" or "enabled" (the file format keeps those keys for itself), and defaults that do not
// survive being written and read back (an enum default missing from its name list, say).
std::vector<DataError> find_component_type_errors(const TypeRegistry& types);

}  // namespace eng
