#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_ENGINE_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_ENGINE_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/channel_id.h"
#include "platform/clock.h"
#include "platform/filetime.h"
#include "common/quality.h"
#include "server/vchannels/formula/block_functions.h"
#include "server/vchannels/formula/formula_calendar.h"
#include "server/vchannels/formula/formula_code.h"
#include "server/vchannels/formula/formula_error.h"
#include "server/vchannels/formula/formula_lookups.h"
#include "server/vchannels/formula/formula_printer.h"
#include "server/vchannels/formula/formula_syntax.h"

namespace mv {

// The outcome of one calculation: the value, its quality and its time stamp
// (the later of the given result time and the newest sample read).
struct FormulaResult {
  double value;
  Quality quality;
  FileTime time;
};

// The one formula engine of the server: reads formula text into compiled
// code, prints code back as canonical text, folds constant parts, and runs
// code against the current samples of the channels. It keeps the settings
// that clients share (decimal point and argument separator), the name of the
// channel whose formula is being checked, the last error, and the state of
// every block-function call site.
//
// Not thread-safe, except SetDecimalPoint and SetListSeparator (which
// clients call without the lock and which every other call reads once):
// the server's global lock must be held for everything else.
class CFormulaEngine {
 public:
  // `clock` stands in for "now" where a calculation names no time and seeds
  // "rand"; `zone` gives local time to "time" and "date". Both must outlive
  // the engine.
  explicit CFormulaEngine(const Clock& clock, const TimeZone& zone = SystemTimeZone::Instance());

  CFormulaEngine(const CFormulaEngine&) = delete;
  CFormulaEngine& operator=(const CFormulaEngine&) = delete;

  // Installs the channel look-ups (null: no channel known). Not owned; must
  // outlive its installation. Sample addresses that code kept from earlier
  // look-ups are never used again.
  void SetLookups(const FormulaLookups* lookups);

  // What became of a requested decimal point or separator.
  enum class CharacterChange {
    kApplied,  // formulas read and print with it from now on
    // Asked for, but it cannot serve beside the other character as asked
    // (the same character for both): formulas keep the last pair that
    // worked until the other character is set to match.
    kWaitingForTheOther,
    kRefused,  // can never serve (a letter, a digit, a blank ...); nothing changed
  };
  // Asks for the decimal-point character (see IsUsableDecimalPoint). A
  // client switching to a decimal comma may set the decimal point first and
  // the separator second or the other way round: either order ends in the
  // pair it asked for.
  [[nodiscard]] CharacterChange SetDecimalPoint(char c);
  // Asks for the argument separator (see IsUsableSeparator); as above.
  [[nodiscard]] CharacterChange SetListSeparator(char c);
  // The characters formulas read and print with now.
  char DecimalPoint() const { return static_cast<char>(characters_.load() & 0xFF); }
  char ListSeparator() const { return static_cast<char>((characters_.load() >> 8) & 0xFF); }

  // The name under which a formula may refer to the channel being checked,
  // written as in a formula. It is cleared when empty or when it does not
  // read as exactly one plain or quoted name.
  void SetOwnName(std::string_view name);
  const std::string& OwnName() const { return own_name_; }

  // Reads `text` into code of at most 64 cells. On success stores it in
  // *code and returns true (a blank text gives empty code); on an error
  // returns false, leaves *code unchanged and keeps the error for
  // LastError / GetErrorPosition. A text longer than 32767 characters is
  // refused with error 6 at offset 0 (offsets are 16-bit).
  [[nodiscard]] bool Compile(std::string_view text, FormulaCode* code);

  const FormulaError& LastError() const { return last_error_; }
  // Start offset and size of the last compile error (0 and 0 when none).
  void GetErrorPosition(int* start, int* size) const;

  // Prints `cells` as canonical text with the current settings, see
  // FormatFormulaCells. Safe for any cells.
  FormulaError FormatFormula(std::span<const FormulaCell> cells, std::string* text,
                             size_t text_capacity = kFormulaTextCapacity,
                             size_t part_capacity = kFormulaPartCapacity) const;

  // Folds the constant parts of `code` in place: operators and functions
  // whose operands are all numbers become their result, except "time",
  // "date" and "rand"; a block function with constant arguments becomes its
  // first argument. References stay.
  void Simplify(FormulaCode* code);

  // Calculates `code` for the virtual channel `channel`. "time" and "date"
  // read `evaluation_time` (0 stands for the clock's now); the result's time
  // starts at `result_time` and becomes the newest time stamp among the
  // samples read. The quality starts good and worsens with every sample and
  // every arithmetic fault; faults never stop a calculation. Empty code
  // gives 0 with bad quality.
  FormulaResult Evaluate(const FormulaCode& code, ChannelID channel, FileTime evaluation_time,
                         FileTime result_time);

  // Forgets the block-function states of `channel`: its code was replaced or
  // the channel was removed.
  void DropBlockStates(ChannelID channel) { block_states_.Drop(channel); }
  size_t BlockStateCount() const { return block_states_.Size(); }

  // Restarts the generator behind "rand" (for reproducible tests).
  void SeedRandom(uint64_t seed) { random_state_ = seed; }

 private:
  // A calculation in progress (formula_evaluate.cpp).
  struct Machine;

  FormulaSyntax SyntaxSnapshot() const;
  // Computes function `code` on args[0..count); for count 0 args points at
  // a single 0. Not for the block functions, which keep state per call
  // site. No range limiter.
  double CallFunction(uint8_t code, const double* args, int count, FileTime evaluation_time,
                      Quality& quality);
  // The samples `inputs` name, asked of the look-ups one by one (the
  // default sample when none are installed): the way to read them when the
  // look-ups keep no address for some. Returns their addresses, valid
  // until the next call.
  const InputSample* const* FetchSamples(std::span<const FormulaInput> inputs);
  // A pseudo-random integer from 0 to 32767.
  uint32_t NextRandom();

  const Clock& clock_;
  const TimeZone& zone_;
  const FormulaLookups* lookups_ = nullptr;
  // Stores the asked-for pair (the new `decimal_point` when `is_point`, else
  // the new `separator`, beside the other as asked before) and puts it in
  // use when the two can serve together.
  CharacterChange ChangeCharacters(char decimal_point, char separator, bool is_point);

  // Distinguishes this installation of look-ups from every other one, in
  // every engine, for the sample addresses that compiled code keeps.
  uint64_t lookups_installation_ = 0;
  // In one word, so that a check of one against the other and the change
  // happen as one step even when two clients set them at once without the
  // lock: the decimal point and separator in use (low bytes), and the pair
  // asked for (high bytes), which differ while a pair waits for its second
  // character.
  std::atomic<uint32_t> characters_{0x2C2E2C2Eu};  // ".," in use and asked for
  std::string own_name_;
  FormulaError last_error_;
  BlockFunctionStates block_states_;
  // Samples read by FetchSamples, and their addresses.
  InputSample fetched_[kMaxFormulaCells];
  const InputSample* fetched_addresses_[kMaxFormulaCells];
  uint64_t random_state_;
};

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_ENGINE_H_
