/*
 * Looks texts up by id and keeps two process-wide states: the list of registered tables, guarded
 * by a mutex, and the installed table, an atomic pointer. LoadResString reads only the pointer, so
 * text lookups take no lock.
 */
#include "common/string_table.h"
#include "platform/mutex.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace mv {
namespace {

// Constant-initialised, so a static initialiser of another file may install a
// table before this file's own initialisers have run.
constinit std::atomic<const StringTable*> g_installed{nullptr};

struct Registry {
  Mutex mu;
  std::vector<const StringTable*> tables GUARDED_BY(mu);
};

// Built on first use for the same reason.
Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

std::optional<std::string_view> StringTable::Find(int id) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                             [](const Entry& e, int wanted) { return e.id < wanted; });
  // The search stops at the first id not below the wanted one: with ids 10 and 20, a search for 15
  // lands on 20 and is rejected here.
  if (it == entries_.end() || it->id != id) return std::nullopt;
  return it->text;
}

bool RegisterStringTable(const StringTable& table, bool install) {
  Registry& registry = TheRegistry();
  {
    MutexLock lock(registry.mu);
    auto& tables = registry.tables;
    // Tables are compared by address, so two with the same name can both be listed;
    // FindStringTable then returns the one registered first.
    if (std::find(tables.begin(), tables.end(), &table) == tables.end()) tables.push_back(&table);
  }
  if (install) g_installed.store(&table);
  return true;
}

const StringTable* FindStringTable(std::string_view name) {
  Registry& registry = TheRegistry();
  MutexLock lock(registry.mu);
  for (const StringTable* table : registry.tables) {
    if (table->Name() == name) return table;
  }
  return nullptr;
}

const StringTable* InstallStringTable(const StringTable* table) { return g_installed.exchange(table); }

const StringTable* InstalledStringTable() { return g_installed.load(); }

std::optional<std::string_view> LoadResString(int id) {
  // The pointer is loaded once, so the null test and the lookup use the same table even if another
  // is installed in between.
  const StringTable* table = g_installed.load();
  if (table == nullptr) return std::nullopt;
  return table->Find(id);
}

std::optional<std::string_view> LoadResString(const StringTable& table, int id) {
  return table.Find(id);
}

}  // namespace mv
