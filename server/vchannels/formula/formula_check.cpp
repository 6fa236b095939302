/*
 * Round-trips a formula through the engine: the text is compiled, optionally folded, and printed
 * back into the caller's string. A guard object lends the engine the channel's name meanwhile,
 * since compiling and printing both take it from the engine's settings.
 */
#include "server/vchannels/formula/formula_check.h"

namespace mv {

namespace {

// Clears the engine's own name on every way out.
class OwnNameScope {
 public:
  OwnNameScope(CFormulaEngine& engine, std::string_view name) : engine_(engine) {
    engine_.SetOwnName(name);
  }
  ~OwnNameScope() { engine_.SetOwnName({}); }
  OwnNameScope(const OwnNameScope&) = delete;
  OwnNameScope& operator=(const OwnNameScope&) = delete;

 private:
  CFormulaEngine& engine_;
};

}  // namespace

FormulaError CheckFormula(CFormulaEngine& engine, bool simplify, std::string_view channel_name,
                          std::string* formula) {
  OwnNameScope scope(engine, channel_name);
  FormulaCode code;
  // LastError gives a reference into the engine; returning by value copies it before the guard is
  // destroyed.
  if (!engine.Compile(*formula, &code)) return engine.LastError();
  if (simplify) engine.Simplify(&code);
  std::string printed;
  const FormulaError error = engine.FormatFormula(code.Cells(), &printed);
  if (!error.ok()) return {error.code, 0, 0};
  *formula = std::move(printed);
  return {};
}

}  // namespace mv
