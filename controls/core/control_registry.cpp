/*
 * Maps ProgIDs and class ids to factories and creates controls from them. Register stores one
 * shared entry under both keys, so a failure forced through either name also holds for the other.
 * Lookups go through FindLocked, which needs the mutex held and returns a pointer into the maps
 * that is good only while it stays held.
 */
#include "controls/core/control_registry.h"
#include "platform/mutex.h"

#include <cctype>
#include <utility>

namespace mv {

std::string NormalizeClassId(const std::string& clsid) {
  std::string inner = clsid;
  // Braces are optional on input: "{ab12}" and "ab12" both become "{AB12}", so either spelling
  // finds the same entry.
  if (!inner.empty() && inner.front() == '{') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == '}') inner.pop_back();
  // toupper is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : inner) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return "{" + inner + "}";
}

namespace {

bool LooksLikeClassId(const std::string& name) { return !name.empty() && name.front() == '{'; }

}  // namespace

ControlRegistry& ControlRegistry::Instance() {
  // Never deleted, so code that runs during static destruction can still use it.
  static ControlRegistry* registry = new ControlRegistry;
  return *registry;
}

HRESULT ControlRegistry::Register(const std::string& prog_id, const std::string& clsid,
                                  ControlFactory factory) {
  if ((prog_id.empty() && clsid.empty()) || !factory) return E_INVALIDARG;
  auto entry = std::make_shared<Entry>();
  entry->prog_id = prog_id;
  entry->clsid = clsid.empty() ? std::string() : NormalizeClassId(clsid);
  entry->factory = std::move(factory);
  MutexLock lock(mutex_);
  if (!prog_id.empty()) by_prog_id_[prog_id] = entry;
  if (!entry->clsid.empty()) by_clsid_[entry->clsid] = entry;
  return S_OK;
}

void ControlRegistry::Unregister(const std::string& prog_id) {
  MutexLock lock(mutex_);
  auto it = by_prog_id_.find(prog_id);
  if (it == by_prog_id_.end()) return;
  // The class id is read from the entry, so this key has to go before the ProgID's iterator is
  // erased.
  if (!it->second->clsid.empty()) by_clsid_.erase(it->second->clsid);
  by_prog_id_.erase(it);
}

ControlRegistry::Entry* ControlRegistry::FindLocked(const std::string& name,
                                                    HRESULT* not_found) {
  // A leading brace alone decides which map is searched and which error a miss gives, so a class
  // id without braces is looked up as a ProgID.
  if (LooksLikeClassId(name)) {
    *not_found = REGDB_E_CLASSNOTREG;
    auto it = by_clsid_.find(NormalizeClassId(name));
    return it == by_clsid_.end() ? nullptr : it->second.get();
  }
  *not_found = CO_E_CLASSSTRING;
  auto it = by_prog_id_.find(name);
  return it == by_prog_id_.end() ? nullptr : it->second.get();
}

HRESULT ControlRegistry::Create(const std::string& prog_id_or_clsid,
                                std::shared_ptr<ControlObject>* object, std::string* error) {
  ControlFactory factory;
  {
    MutexLock lock(mutex_);
    HRESULT not_found = S_OK;
    Entry* entry = FindLocked(prog_id_or_clsid, &not_found);
    if (entry == nullptr) {
      if (error != nullptr) *error = "Class not registered: " + prog_id_or_clsid;
      return not_found;
    }
    if (FAILED(entry->forced_failure)) {
      if (error != nullptr) *error = "Creation of " + prog_id_or_clsid + " refused";
      return entry->forced_failure;
    }
    // The factory is copied out and runs after the lock is released, so it may call the registry
    // itself and a slow creation does not block other threads.
    factory = entry->factory;
  }
  std::shared_ptr<ControlObject> made;
  std::string why;
  const HRESULT hr = factory(&made, &why);
  // `object` is written only when a control was really made.
  if (FAILED(hr) || made == nullptr) {
    if (error != nullptr) *error = why.empty() ? "Creation of " + prog_id_or_clsid + " failed" : why;
    return FAILED(hr) ? hr : E_FAIL;
  }
  *object = std::move(made);
  return S_OK;
}

void ControlRegistry::FailCreation(const std::string& prog_id_or_clsid, HRESULT hr) {
  MutexLock lock(mutex_);
  HRESULT ignored = S_OK;
  // A name that is not registered is ignored. The failure stays on the entry until it is cleared.
  if (Entry* entry = FindLocked(prog_id_or_clsid, &ignored)) entry->forced_failure = hr;
}

void ControlRegistry::ClearCreationFailure(const std::string& prog_id_or_clsid) {
  // S_OK does not pass the FAILED test in Create, so creation works again.
  FailCreation(prog_id_or_clsid, S_OK);
}

}  // namespace mv
