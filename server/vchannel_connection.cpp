/*
 * Turns late-bound calls on a virtual-channels object into calls on server_. Invoke looks the
 * dispatch number up in kRows and runs the matching method, which unpacks its CallArgs, asks the
 * server and writes the answers to by-reference slots and to ret. An exception in a guarded method
 * goes to ReportVChannelsFault together with a short text of the call, built by that row's text
 * function. Between calls the methods keep just two flags on the connection, which tie
 * SetDecimalPoint and SetListSeparator together.
 */
#include "server/vchannel_connection.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "interfaces/vchannels_methods.h"
#include "platform/clock.h"
#include "server/core/diagnostics/exception_guard.h"

namespace mv {

namespace {

// Limits each client text inside a fault context, so that a long formula or description cannot
// crowd out the arguments after it.
constexpr size_t kMaxContextText = 64;

// A BSTR argument: nothing for a null string, else its text.
std::optional<std::string> OptionalText(const CallArgs& a, size_t i) {
  // A missing argument and a null string both give nullopt. An empty but non-null string goes on
  // to Text, so the server can tell "no text" from "empty text".
  if (a.Missing(i)) return std::nullopt;
  const Variant& v = a.Value(i);
  if (v.vt() == VT_BSTR && v.String().IsNull()) return std::nullopt;
  return a.Text(i);
}

// The way back from OptionalText: no value goes out as a null string, not as an empty one.
Variant TextOut(const std::optional<std::string>& text) {
  return text ? Variant(Bstr(*text)) : Variant(Bstr::Null());
}

// For outputs the client may omit: without a slot the value is dropped and the call goes on.
void Put(Variant* slot, Variant value) {
  if (slot != nullptr) *slot = std::move(value);
}

// Counts bytes: a text of 70 keeps its first 64.
std::string Cut(std::string text) {
  if (text.size() > kMaxContextText) text.resize(kMaxContextText);
  return text;
}

// Arguments go straight to snprintf, so strings must be passed as c_str(). A temporary such as
// Cut(...) lives until the end of the calling expression, which is long enough. Output beyond the
// buffer is cut and still terminated; the longest text here, SetChannel with three texts of at
// most 64, stays far below 512.
std::string Format(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

}  // namespace

// Writes the fault's description to `text` and returns RPC_E_SERVERFAULT on every path, so a guard
// can return the result directly. If reporting itself throws before `text` is assigned, the
// caller's string stays as it was.
HRESULT ReportVChannelsFault(std::string_view context, std::string_view what, std::string* text) {
  try {
    const ExceptionReporter* server = ExceptionReporter::Installed();
    // With no reporter installed there is no report file to derive a name from, so the description
    // is only put together in memory.
    if (server == nullptr) {
      *text = "Calcmux Exception '" + std::string(what) + "'. Context '" + Cut(std::string(context)) + "'.";
      return RPC_E_SERVERFAULT;
    }
    // The server's report file, under this module's name.
    const std::string path = server->CurrentPath();
    // Splits the path at its last slash: "/logs/Report1.txt" gives the directory "/logs" and the
    // base "Report1.txt".
    const size_t slash = path.rfind('/');
    const std::string directory = path.substr(0, slash);
    std::string base = path.substr(slash + 1);
    // Takes five characters off the end, so "Report1.txt" becomes "Report". Only the length of
    // "1.txt" is used; the ending itself is not compared, so this depends on a one-digit number
    // and a three-letter extension.
    base.resize(base.size() - std::string_view("1.txt").size());
    ExceptionReporter calcmux(SystemClock::Instance(), directory, "Calcmux", "IVChannels", base,
                              server->max_bytes());
    *text = calcmux.Report(context, what);
  } catch (...) {
    // Out of memory while reporting: the caller still learns of the fault.
  }
  return RPC_E_SERVERFAULT;
}

namespace {

// Fault texts: the method's name with its leading arguments, client texts cut
// to kMaxContextText characters.
using Self = CConnection;
// The cast makes the id fit %X: -1 prints as FFFFFFFF.
unsigned Id(CallArgs& a, size_t i) { return static_cast<unsigned>(a.Long(i)); }

std::string GetSourceMaskText(CallArgs&, const Self&) { return "GetSourceMask(...)"; }
std::string SetChannelText(CallArgs& a, const Self&) {
  // The channel id is an in/out argument here, so it is read through its slot and not with Id.
  // Without a slot it prints as 00000000.
  const Variant* slot = a.Ref(0);
  int32_t channel = 0;
  if (slot != nullptr) (void)slot->ToInt32(&channel);
  return Format("SetChannel(%08X,%s,%s,%s,%d,...)", static_cast<unsigned>(channel),
                Cut(a.Text(1)).c_str(), Cut(a.Text(2)).c_str(), Cut(a.Text(3)).c_str(),
                a.Short(4));
}
std::string SetChannelFormulaText(CallArgs& a, const Self&) {
  return Format("SetChannelFormula(%08X,%s,...)", Id(a, 0), Cut(a.Text(1)).c_str());
}
std::string SetChannelTripsText(CallArgs& a, const Self&) {
  return Format("SetChannelTrips(%08X,%d, ...)", Id(a, 0), a.Short(1));
}
std::string GetChannelTripsText(CallArgs& a, const Self&) {
  return Format("GetChannelTrips(%08X,%d, ...)", Id(a, 0), a.Short(1));
}
std::string GetChannelIDsText(CallArgs& a, const Self&) {
  return Format("GetChannelIDs(%08X, ...)", Id(a, 0));
}
std::string GetChannelInformationText(CallArgs& a, const Self&) {
  // The last figure is a constant 0, not something read from the call; GetChannelFormulaText does
  // the same.
  return Format("GetChannelInformation(%08X,...,%d)", Id(a, 0), 0);
}
std::string GetChannelFormulaText(CallArgs& a, const Self&) {
  return Format("GetChannelFormula(%08X,...,%d)", Id(a, 0), 0);
}
std::string CheckFormulaText(CallArgs& a, const Self&) {
  std::string formula;
  // The formula is in/out, hence the read through Ref. A failed conversion is ignored, because
  // this text is wanted even for a call with bad arguments.
  if (const Variant* slot = a.Ref(2); slot != nullptr) (void)slot->ToString(&formula);
  return Format("CheckFormula(%c,%s,%s,...)", a.Bool(0) ? 'T' : 'F', Cut(a.Text(1)).c_str(),
                Cut(formula).c_str());
}
std::string RemoveChannelText(CallArgs& a, const Self&) {
  return Format("RemoveChannel(%08X)", Id(a, 0));
}
std::string GetPropertiesText(CallArgs&, const Self&) { return "GetProperties(...)"; }
std::string SetPropertiesText(CallArgs&, const Self&) { return "SetProperties(...)"; }
std::string GetChannelVTQText(CallArgs& a, const Self&) {
  // Lower-case hex, as in SetOutput and IsRosetteChannel; the other texts print ids in upper case.
  // Channel 255 is 000000ff here and 000000FF there.
  return Format("GetChannelVTQ(%08x,...)", Id(a, 0));
}
std::string SetOutputText(CallArgs& a, const Self&) {
  return Format("SetOutput(%08x,%g)", Id(a, 0), a.Double(1));
}
std::string IsRosetteChannelText(CallArgs& a, const Self&) {
  return Format("IsRosetteChannel(%08x)", Id(a, 0));
}
std::string FindMatchingRosetteText(CallArgs& a, const Self&) {
  return Format("FindMatchingRosette(%08X, ...)", Id(a, 0));
}
std::string SetRosetteText(CallArgs& a, const Self&) {
  // The logged name differs from the method's, as it does for GetPossibleRosetteInputs, which logs
  // as GetRosetteInputs. Search logs for these spellings.
  return Format("try_SetRosette(%d, ...)", a.Short(0));
}
std::string GetPossibleRosetteInputsText(CallArgs& a, const Self&) {
  return Format("GetRosetteInputs(%08X, ...)", Id(a, 0));
}

// SetDecimalPoint and SetListSeparator run unguarded.
constexpr DispatchRow<CConnection>::FaultText kUnguarded = nullptr;

}  // namespace

// Each row ties a dispatch number to its method and its fault text. GetChannelTripsDN shares the
// text of GetChannelTrips, so a report does not tell the two apart. A null text marks a method as
// unguarded.
const CConnection::Row CConnection::kRows[] = {
    {kDispVcGetSourceMask, &Self::GetSourceMask, GetSourceMaskText},
    {kDispVcSetChannel, &Self::SetChannel, SetChannelText},
    {kDispVcSetChannelFormula, &Self::SetChannelFormula, SetChannelFormulaText},
    {kDispVcSetChannelTrips, &Self::SetChannelTrips, SetChannelTripsText},
    {kDispVcGetChannelIDs, &Self::GetChannelIDs, GetChannelIDsText},
    {kDispVcGetChannelInformation, &Self::GetChannelInformation, GetChannelInformationText},
    {kDispVcGetChannelFormula, &Self::GetChannelFormula, GetChannelFormulaText},
    {kDispVcCheckFormula, &Self::CheckFormula, CheckFormulaText},
    {kDispVcGetChannelTrips, &Self::GetChannelTrips, GetChannelTripsText},
    {kDispVcRemoveChannel, &Self::RemoveChannel, RemoveChannelText},
    {kDispVcGetProperties, &Self::GetProperties, GetPropertiesText},
    {kDispVcSetProperties, &Self::SetProperties, SetPropertiesText},
    {kDispVcGetChannelVTQ, &Self::GetChannelVTQ, GetChannelVTQText},
    {kDispVcSetDecimalPoint, &Self::SetDecimalPoint, kUnguarded},
    {kDispVcSetOutput, &Self::SetOutput, SetOutputText},
    {kDispVcIsRosetteChannel, &Self::IsRosetteChannel, IsRosetteChannelText},
    {kDispVcFindMatchingRosette, &Self::FindMatchingRosette, FindMatchingRosetteText},
    {kDispVcSetListSeparator, &Self::SetListSeparator, kUnguarded},
    {kDispVcGetPossibleRosetteInputs, &Self::GetPossibleRosetteInputs,
     GetPossibleRosetteInputsText},
    {kDispVcSetRosette, &Self::SetRosette, SetRosetteText},
    {kDispVcGetChannelTripsDN, &Self::GetChannelTripsDN, GetChannelTripsText},
};

InvokeResult CConnection::Invoke(DispId dispid, ArgumentList& args) {
  // Catches a method added to only one of the two tables. It compares counts, so a row with the
  // wrong number or method still compiles.
  static_assert(std::size(kRows) == kVChannelsMethodCount);
  // `text` is called only after a failure, so a successful call pays nothing for formatting. It
  // therefore shows the arguments as they stand after the method has run, including slots already
  // written.
  auto guard = [](auto& text, auto& run, std::string* error_text) -> HRESULT {
    try {
      return run();
    } catch (const std::exception& e) {
      return ReportVChannelsFault(text(), e.what(), error_text);
    } catch (...) {
      return ReportVChannelsFault(text(), "unknown exception", error_text);
    }
  };
  return InvokeDispatchRow(*this, std::span<const Row>(kRows), FindVChannelsMethod(dispid), dispid,
                           args, guard);
}

HRESULT CConnection::GetSourceMask(CallArgs&, Variant* ret) {
  *ret = Variant(static_cast<int32_t>(server_.SourceId()));
  return S_OK;
}

// The id slot is both input and output: its number goes to the server by pointer, and whatever the
// server leaves there is written back. A value that does not convert to an integer ends the call
// before the server is asked.
HRESULT CConnection::SetChannel(CallArgs& a, Variant*) {
  Variant* slot = a.Ref(0);
  if (slot == nullptr) return E_POINTER;
  int32_t id = 0;
  if (FAILED(slot->ToInt32(&id))) return DISP_E_TYPEMISMATCH;
  VChannelProperties p;
  p.name = a.Text(1);
  p.description = a.Text(2);
  p.units = a.Text(3);
  p.exponent = a.Short(4);
  // Only the two limits have a default here: when omitted they are 0.0.
  p.lower_limit = a.Missing(5) ? 0.0 : a.Double(5);
  p.upper_limit = a.Missing(6) ? 0.0 : a.Double(6);
  auto channel = static_cast<ChannelID>(id);
  server_.SetChannel(&channel, p, /*create=*/false);
  *slot = Variant(static_cast<int32_t>(channel));
  return S_OK;
}

HRESULT CConnection::SetChannelFormula(CallArgs& a, Variant* ret) {
  // OptionalText keeps a null or missing formula apart from an empty one on its way to the server.
  const int result = server_.SetChannelFormula(static_cast<ChannelID>(a.Long(0)), OptionalText(a, 1),
                                               a.Bits(2));
  *ret = Variant(static_cast<int16_t>(result));
  return S_OK;
}

// Takes five parallel arrays, all checked against the client's full count, but passes on at most
// four trips. With a count of 6 every array is validated for 6 elements and the first 4 are used.
HRESULT CConnection::SetChannelTrips(CallArgs& a, Variant*) {
  const int16_t count = a.Short(1);
  if (count < 1) return E_INVALIDARG;
  struct Check {
    size_t index;
    VARTYPE vt1;
    VARTYPE vt2;
    uint32_t size;
  };
  // Columns are argument index, two accepted element types and element size. Timeouts may come as
  // VT_CY or VT_I8, both 8 bytes wide, which lets one method serve both kinds of client. The
  // string size is asked of an empty vector, so it is not tied to one pointer width.
  const Check checks[] = {{2, VT_I2, VT_I2, 2},
                          {3, VT_BSTR, VT_BSTR, SafeArray::Vector(VT_BSTR, 0).ElementSize()},
                          {4, VT_R8, VT_R8, 8},
                          {5, VT_R8, VT_R8, 8},
                          {6, VT_CY, VT_I8, 8}};
  // The whole table is checked before anything is read, because the Array() calls below rely on
  // each slot holding a suitable array.
  for (const Check& c : checks) {
    Variant* slot = a.Ref(c.index);
    if (slot == nullptr) return E_POINTER;
    const HRESULT hr = ValidateSafeArray(*slot, count, c.size, c.vt1, c.vt2);
    if (FAILED(hr)) return hr;
  }
  const size_t n = std::min<size_t>(static_cast<size_t>(count), 4);
  const std::vector<int16_t> types = ReadShorts(a.Ref(2)->Array(), n);
  const std::vector<std::string> names = ReadTexts(a.Ref(3)->Array(), n);
  const std::vector<double> levels = ReadDoubles(a.Ref(4)->Array(), n);
  const std::vector<double> hystereses = ReadDoubles(a.Ref(5)->Array(), n);
  const std::vector<FileTime> timeouts = ReadTimes(a.Ref(6)->Array(), n);
  std::vector<TripSetting> trips(n);
  for (size_t i = 0; i < n; ++i) {
    trips[i] = TripSetting{types[i], names[i], levels[i], hystereses[i],
                           static_cast<int64_t>(timeouts[i])};
  }
  (void)server_.SetChannelTrips(static_cast<ChannelID>(a.Long(0)), trips);
  // Says only that the arguments were usable; the server's own answer is discarded.
  return S_OK;
}

HRESULT CConnection::GetChannelIDs(CallArgs& a, Variant* ret) {
  const int32_t n = a.Long(0);
  // A negative limit means no limit: -1 becomes the largest size_t, while 0 asks for no ids.
  const size_t max = n < 0 ? std::numeric_limits<size_t>::max() : static_cast<size_t>(n);
  const std::vector<ChannelID> ids = server_.GetChannelIDs(max);
  *ret = Variant(static_cast<int32_t>(ids.size()));
  // With nothing to return the array slot is not touched and may even be absent. Otherwise a
  // missing slot gives E_POINTER, with the count already in ret.
  if (ids.empty()) return S_OK;
  Variant* slot = a.Ref(1);
  if (slot == nullptr) return E_POINTER;
  SafeArray* array = FitOutputArray(slot, static_cast<int64_t>(ids.size()), VT_I4);
  for (size_t i = 0; i < ids.size(); ++i) {
    (void)array->PutFlat(i, Variant(static_cast<int32_t>(ids[i])));
  }
  return S_OK;
}

// An unknown channel is not an error: the call returns S_OK with false in ret, and the slots still
// get fill-in values, so clients must look at ret first.
HRESULT CConnection::GetChannelInformation(CallArgs& a, Variant* ret) {
  VChannelInformation info;
  const bool found = server_.GetChannelInformation(static_cast<ChannelID>(a.Long(0)), &info);
  // Texts the channel has not are left released (null).
  Put(a.Ref(1), TextOut(info.name));
  Put(a.Ref(2), TextOut(info.description));
  Put(a.Ref(3), TextOut(info.units));
  // 9999 goes out when the channel was not found; the other numbers then become 0.
  Put(a.Ref(4), Variant(found ? info.exponent : int16_t{9999}));
  Put(a.Ref(5), Variant(found ? info.lower_limit : 0.0));
  Put(a.Ref(6), Variant(found ? info.upper_limit : 0.0));
  Put(a.Ref(7), Variant(static_cast<int16_t>(found ? info.flags : 0)));
  *ret = Variant::FromVariantBool(ToVariantBool(found));
  return S_OK;
}

HRESULT CConnection::GetChannelFormula(CallArgs& a, Variant* ret) {
  std::optional<std::string> formula;
  int64_t interval = 0;
  const bool found = server_.GetChannelFormula(static_cast<ChannelID>(a.Long(0)), &formula, &interval);
  Put(a.Ref(1), TextOut(formula));
  // The 64-bit interval travels in the currency type, itself a 64-bit integer, without scaling
  // here.
  Put(a.Ref(2), Variant::Currency(interval));
  *ret = Variant::FromVariantBool(ToVariantBool(found));
  return S_OK;
}

HRESULT CConnection::CheckFormula(CallArgs& a, Variant*) {
  Variant* slot = a.Ref(2);
  if (slot == nullptr) return E_POINTER;
  std::string text;
  // A string is read directly; anything else is converted, and only a failed conversion is a type
  // mismatch.
  if (slot->vt() == VT_BSTR) {
    text = slot->String().Text();
  } else if (FAILED(slot->ToString(&text))) {
    return DISP_E_TYPEMISMATCH;
  }
  const FormulaError error = server_.CheckFormula(a.Bool(0), a.Text(1), &text);
  // The server works on a local copy and may change it. The copy replaces the client's text only
  // on success, so a rejected formula stays as the client sent it.
  if (error.code == kFormulaOk) *slot = Variant(Bstr(text));
  Put(a.Ref(3), Variant(static_cast<int16_t>(error.code)));
  Put(a.Ref(4), Variant(static_cast<int16_t>(error.start)));
  Put(a.Ref(5), Variant(static_cast<int16_t>(error.size)));
  // A rejected formula also ends in S_OK; the verdict is the code in slot 3, with the start and
  // size beside it.
  return S_OK;
}

// The two trip getters differ only in the element type of the timeouts array.
HRESULT CConnection::GetChannelTrips(CallArgs& a, Variant* ret) { return Trips(a, ret, VT_CY); }
HRESULT CConnection::GetChannelTripsDN(CallArgs& a, Variant* ret) { return Trips(a, ret, VT_I8); }

// Sets ret to false first, so each early return leaves a defined answer. A count of 0 succeeds
// with false without asking the server.
HRESULT CConnection::Trips(CallArgs& a, Variant* ret, VARTYPE timeout_vt) {
  *ret = Variant::FromVariantBool(VARIANT_FALSE);
  const int16_t count = a.Short(1);
  if (count < 0) return E_INVALIDARG;
  if (count == 0) return S_OK;
  // All five slots are checked before the first one is written, so E_POINTER leaves the client's
  // arrays unchanged.
  for (size_t i = 2; i <= 6; ++i) {
    if (a.Ref(i) == nullptr) return E_POINTER;
  }
  std::vector<TripSetting> trips;
  const bool found = server_.GetChannelTrips(static_cast<ChannelID>(a.Long(0)),
                                             static_cast<size_t>(count), &trips);
  // The arrays are sized by the requested count, not by the trips found. With a count of 4 and two
  // trips, the loop below fills elements 0 and 1 only. It needs the server to return no more than
  // `count` trips.
  SafeArray* types = FitOutputArray(a.Ref(2), count, VT_I2);
  SafeArray* names = FitOutputArray(a.Ref(3), count, VT_BSTR);
  SafeArray* levels = FitOutputArray(a.Ref(4), count, VT_R8);
  SafeArray* hystereses = FitOutputArray(a.Ref(5), count, VT_R8);
  SafeArray* timeouts = FitOutputArray(a.Ref(6), count, timeout_vt);
  for (size_t i = 0; i < trips.size(); ++i) {
    const TripSetting& t = trips[i];
    (void)types->PutFlat(i, Variant(t.type));
    (void)names->PutFlat(i, Variant(Bstr(t.name.value_or(""))));
    (void)levels->PutFlat(i, Variant(t.level));
    (void)hystereses->PutFlat(i, Variant(t.hysteresis));
    (void)timeouts->PutFlat(i, timeout_vt == VT_CY ? Variant::Currency(t.hold_time)
                                                   : Variant(t.hold_time));
  }
  *ret = Variant::FromVariantBool(ToVariantBool(found));
  return S_OK;
}

HRESULT CConnection::RemoveChannel(CallArgs& a, Variant*) {
  // Nothing comes back to the client about whether the channel existed.
  server_.RemoveVirtualChannel(static_cast<ChannelID>(a.Long(0)), true);
  return S_OK;
}

HRESULT CConnection::GetProperties(CallArgs&, Variant* ret) {
  *ret = Variant(SafeArray::FromVector(VT_UI1, server_.GetProperties()));
  return S_OK;
}

HRESULT CConnection::SetProperties(CallArgs& a, Variant*) {
  const Variant& data = a.Value(0);
  // The comparison is exact: only an array of bytes goes further. An ignored value still returns
  // S_OK, while bytes the server turns down give E_INVALIDARG.
  if (data.vt() != (VT_ARRAY | VT_UI1)) return S_OK;  // other values are ignored
  const std::span<const uint8_t> bytes = data.Array().Elements<uint8_t>();
  return server_.SetProperties(bytes) ? S_OK : E_INVALIDARG;
}

HRESULT CConnection::GetChannelVTQ(CallArgs& a, Variant*) {
  // There is no found flag in this call; the client gets whatever sample the server returns, and
  // each of its three outputs is optional.
  const InputSample s = server_.GetChannelVTQ(static_cast<ChannelID>(a.Long(0)));
  Put(a.Ref(1), Variant(s.value));
  Put(a.Ref(2), Variant::Currency(static_cast<int64_t>(s.time)));
  Put(a.Ref(3), Variant(static_cast<uint8_t>(s.quality)));
  return S_OK;
}

// Decides whether a change that waits for the other character counts as success. If
// SetDecimalPoint gets "waiting" before this connection has set a separator, it returns S_OK,
// since the second half may still come. If SetListSeparator then also gets "waiting", both halves
// have been asked for and the pair is refused with E_INVALIDARG.
HRESULT CConnection::CharacterResult(CFormulaEngine::CharacterChange change, bool other_asked) {
  switch (change) {
    case CFormulaEngine::CharacterChange::kApplied:
      return S_OK;
    case CFormulaEngine::CharacterChange::kWaitingForTheOther:
      return other_asked ? E_INVALIDARG : S_OK;
    case CFormulaEngine::CharacterChange::kRefused:
      break;
  }
  return E_INVALIDARG;
}

HRESULT CConnection::SetDecimalPoint(CallArgs& a, Variant*) {
  // Only the low byte counts: 0x012C is taken as 0x2C, a comma.
  const auto change = server_.SetDecimalPoint(static_cast<char>(a.Short(0) & 0xFF));
  // Set even when the character was refused, and not cleared by either setter, so it records that
  // the client asked, not that it succeeded. An exception from the server skips it.
  asked_decimal_point_ = true;
  return CharacterResult(change, asked_separator_);
}

HRESULT CConnection::SetListSeparator(CallArgs& a, Variant*) {
  const auto change = server_.SetListSeparator(static_cast<char>(a.Short(0) & 0xFF));
  asked_separator_ = true;
  return CharacterResult(change, asked_decimal_point_);
}

HRESULT CConnection::SetOutput(CallArgs& a, Variant* ret) {
  // A refusal by the server shows as false in ret, not as a failed HRESULT.
  const bool ok = server_.SetOutput(static_cast<ChannelID>(a.Long(0)), a.Double(1));
  *ret = Variant::FromVariantBool(ToVariantBool(ok));
  return S_OK;
}

HRESULT CConnection::IsRosetteChannel(CallArgs& a, Variant* ret) {
  const bool rosette = server_.IsRosetteChannel(static_cast<ChannelID>(a.Long(0)));
  *ret = Variant::FromVariantBool(ToVariantBool(rosette));
  return S_OK;
}

HRESULT CConnection::FindMatchingRosette(CallArgs& a, Variant* ret) {
  const auto id = static_cast<ChannelID>(a.Long(0));
  const RosetteMatch m = server_.FindMatchingRosette(id);
  const auto n = static_cast<int64_t>(m.output_types.size());
  *ret = Variant(static_cast<int32_t>(n));
  // Only the two arrays are required; the parameter slots below go through Put and may be absent.
  // The count is already in ret at this point.
  if (a.Ref(1) == nullptr || a.Ref(2) == nullptr) return E_POINTER;
  SafeArray* types = FitOutputArray(a.Ref(1), n, VT_I2);
  SafeArray* names = FitOutputArray(a.Ref(2), n, VT_BSTR);
  // Both lists are walked by the length of output_types, so output_names must be at least as long.
  for (size_t i = 0; i < m.output_types.size(); ++i) {
    (void)types->PutFlat(i, Variant(m.output_types[i]));
    (void)names->PutFlat(i, Variant(Bstr(m.output_names[i])));
  }
  // The parameters are written only when the channel itself belongs to a rosette; for any other
  // channel slots 3 to 10 keep the client's values.
  if (server_.IsRosetteChannel(id)) {
    Put(a.Ref(3), Variant(m.type));
    Put(a.Ref(4), Variant(m.poisson_spec));
    Put(a.Ref(5), Variant(m.poisson_ref));
    Put(a.Ref(6), Variant(m.kt));
    Put(a.Ref(7), Variant(m.modulus));
    Put(a.Ref(8), Variant(m.gauge_a));
    Put(a.Ref(9), Variant(m.gauge_b));
    Put(a.Ref(10), Variant(m.gauge_c));
  }
  return S_OK;
}

HRESULT CConnection::GetPossibleRosetteInputs(CallArgs& a, Variant* ret) {
  // A negative limit counts as 0 here, unlike in GetChannelIDs, where it means no limit.
  const int32_t n = std::max(a.Long(0), 0);
  const auto inputs = server_.GetPossibleRosetteInputs(static_cast<size_t>(n));
  const auto count = static_cast<int64_t>(inputs.size());
  *ret = Variant(static_cast<int32_t>(count));
  if (a.Ref(1) == nullptr || a.Ref(2) == nullptr) return E_POINTER;
  SafeArray* ids = FitOutputArray(a.Ref(1), count, VT_I4);
  SafeArray* names = FitOutputArray(a.Ref(2), count, VT_BSTR);
  for (size_t i = 0; i < inputs.size(); ++i) {
    (void)ids->PutFlat(i, Variant(static_cast<int32_t>(inputs[i].first)));
    (void)names->PutFlat(i, Variant(Bstr(inputs[i].second)));
  }
  return S_OK;
}

HRESULT CConnection::SetRosette(CallArgs& a, Variant*) {
  RosetteRequest r;
  r.type = a.Short(0);
  r.poisson_spec = a.Double(1);
  r.poisson_ref = a.Double(2);
  r.kt = a.Double(3);
  r.modulus = a.Double(4);
  r.gauge_a = static_cast<ChannelID>(a.Long(5));
  r.gauge_b = static_cast<ChannelID>(a.Long(6));
  r.gauge_c = static_cast<ChannelID>(a.Long(7));
  const uint32_t bstr_size = SafeArray::Vector(VT_BSTR, 0).ElementSize();
  // Names and descriptions are in/out arrays, and a replacement lands in the client's own
  // variable. Slot 8 may already have been replaced when a missing slot 9 ends the call with
  // E_POINTER.
  for (size_t index : {size_t{8}, size_t{9}}) {
    Variant* slot = a.Ref(index);
    if (slot == nullptr) return E_POINTER;
    // An array that cannot hold the fifteen texts becomes fifteen empty ones.
    if (FAILED(ValidateSafeArray(*slot, kRosetteOutputs, bstr_size, VT_BSTR, VT_BSTR))) {
      *slot = Variant(SafeArray::Vector(VT_BSTR, kRosetteOutputs));
    }
  }
  const std::vector<std::string> names = ReadTexts(a.Ref(8)->Array(), kRosetteOutputs);
  const std::vector<std::string> descriptions = ReadTexts(a.Ref(9)->Array(), kRosetteOutputs);
  for (int k = 0; k < kRosetteOutputs; ++k) {
    // An empty text means "not given": the request keeps the value it was constructed with for
    // that output.
    if (!names[k].empty()) r.names[k] = names[k];
    if (!descriptions[k].empty()) r.descriptions[k] = descriptions[k];
  }
  return server_.SetRosette(r) ? S_OK : E_INVALIDARG;
}

// Builds the same call text that Invoke's guard uses, for a given dispatch number. RemoveChannel
// on channel 255 gives "RemoveChannel(000000FF)"; an unknown number or an unguarded method gives
// just the interface name.
std::string VChannelsFaultContext(const CConnection& connection, DispIdNumber dispid,
                                  CallArgs& args) {
  const CConnection::Row* row =
      FindDispatchRow(std::span<const CConnection::Row>(CConnection::kRows), dispid);
  if (row == nullptr || row->fault_text == nullptr) return "IVChannels";
  return row->fault_text(args, connection);
}

}  // namespace mv
