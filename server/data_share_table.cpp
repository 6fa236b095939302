// The one table of IDataShare's methods on the server: for each DISPID the
// body and, for a guarded method, the text an exception report gives for a
// fault inside it (its name with its main arguments). Methods that share a
// body share its text: the DN twins that of their CURRENCY twin, AddChannel
// and AddChannelEx that of AddChannelWithFormat.

#include <cstdarg>
#include <cstdio>

#include "interfaces/data_share_methods.h"
#include "server/core/diagnostics/exception_guard.h"
#include "server/data_share.h"

namespace mv {
namespace {

// Routes a DISPID to a CDataShare body and, once that body has faulted, renders the call as one
// line of text. InvokeDispatchRow finds the row among those Rows() hands out, binds the arguments,
// and then either calls the handler directly or passes it to the guard together with a closure
// over the row's text function. The text is thus built on demand after a fault, from arguments
// that have already been bound. Text functions read arguments by position, so their indexes must
// follow the parameter list of each DISPID that uses them. The source id and the progress codes
// are read when the text is built, not when the call starts.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The format attribute sits on a separate declaration because GCC rejects it on a definition; it
// makes the compiler check each argument against its conversion, which matters since varargs carry
// no types.
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list ap;
  va_start(ap, format);
  // The size limit cuts a longer text at 511 characters and still ends it with a NUL. A long
  // string argument therefore costs the report whatever stands after it, not the method name in
  // front.
  std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  // The return type makes this a std::string copy of the characters up to the NUL, so nothing
  // refers to the stack buffer afterwards.
  return buffer;
}

// Together with Lo this prints a 64-bit argument as two groups of eight hex digits: 4294967298
// (2^32 + 2) gives 1 here and 2 from Lo, shown as 00000001:00000002. Working on raw bits lets a
// CURRENCY and a 64-bit integer with the same bits print alike.
unsigned Hi(int64_t bits) { return static_cast<unsigned>(static_cast<uint64_t>(bits) >> 32); }
// The narrowing keeps the value modulo 2^32, which is exactly the low half, for negative input
// too: -1 gives FFFFFFFF from both Hi and Lo.
unsigned Lo(int64_t bits) { return static_cast<unsigned>(static_cast<uint64_t>(bits)); }
// %X expects an unsigned int. The conversion keeps the bit pattern, so an identifier with its top
// bit set, negative as an int32_t, prints as eight digits: -65 becomes FFFFFFBF.
unsigned Hex(int32_t v) { return static_cast<unsigned>(v); }
char YesNo(bool b) { return b ? 'Y' : 'N'; }

using Args = CallArgs;
using Self = CDataShare;

// ---- Fault texts ----

std::string RegisterSourceText(Args& a, const Self& s) {
  // The string returned by Text lives until the end of the full expression, so its c_str() stays
  // valid throughout the Format call. Keeping that pointer in a variable for a later statement
  // would leave it dangling. The source id is the one the object has after the fault, which need
  // not be the one it had when the call began.
  return Format("RegisterSource(%s, %08X)", a.Text(0).c_str(), s.source_id());
}
std::string RegisterSinkText(Args&, const Self&) {
  // Nothing is read from the call. The result equals what RegisterSinkTypeText gives for an
  // argument of FFFFFFBF, so a report with this text can come from either row.
  return Format("RegisterSinkType(%08X)", 0xFFFFFFBFu);
}
std::string RegisterSinkTypeText(Args& a, const Self&) {
  return Format("RegisterSinkType(%08X)", Hex(a.Long(0)));
}
std::string UnregisterSourceText(Args& a, const Self&) {
  return Format("UnregisterSource(%08X)", Hex(a.Long(0)));
}
std::string UnregisterSinkText(Args&, const Self&) { return "UnregisterSink()"; }
// Position 1 holds an extra integer that AddChannelText does not have, so the strings and the
// short sit one place further along here. The two functions can't share their indexes.
std::string AddTyChannelText(Args& a, const Self&) {
  return Format("AddTyChannel(%08X,%d,%s,%s,%s,%d,...)", Hex(a.Long(0)), a.Long(1),
                a.Text(2).c_str(), a.Text(3).c_str(), a.Text(4).c_str(), a.Short(5));
}
// Three rows use this text, so positions 0 to 4 must mean the same in AddChannel, AddChannelEx and
// AddChannelWithFormat. The name in the report doesn't tell which of them was called.
std::string AddChannelText(Args& a, const Self&) {
  // The AddChannelProgress code comes first here, while InformationText prints the same two codes
  // the other way round and separates them by an ellipsis.
  return Format("AddChannelWithFormat(@ %d/%d, %08X,%s,%s,%s,%d,...)", AddChannelProgress(),
                ChannelProgress(), Hex(a.Long(0)), a.Text(1).c_str(), a.Text(2).c_str(),
                a.Text(3).c_str(), a.Short(4));
}
std::string RemoveChannelText(Args& a, const Self&) {
  return Format("RemoveChannel(%08X @ %d)", Hex(a.Long(0)), ChannelProgress());
}
// Used for AddValue, its DN twin and AddTyValue, because AddValue simply forwards to AddTyValue.
std::string AddValueText(Args& a, const Self&) {
  // The second field is the VARIANT's type code, not its value: a double shows as 5 (VT_R8). The
  // time is printed as passed, so a zero stays 00000000:00000000 although AddTyValue stores the
  // current clock time for it.
  return Format("AddTyValue(%08X,%d,%08X:%08X,%02X)", Hex(a.Long(0)), a.Value(1).vt(),
                Hi(a.Bits(2)), Lo(a.Bits(2)), a.Byte(3));
}
// For the batch methods only the element count is printed, never the arrays, so the length of the
// text doesn't grow with the batch.
std::string AddValuesText(Args& a, const Self&) { return Format("AddValues(%d,...)", a.Long(0)); }
std::string InjectValuesText(Args& a, const Self&) {
  return Format("InjectValues(%d,...)", a.Long(0));
}
std::string AddTyValuesText(Args& a, const Self&) {
  return Format("AddTyValues(%d,...)", a.Long(0));
}
std::string AddTyValuesSingleChannelText(Args& a, const Self&) {
  // Position 1 can be read as a number because this shape takes one channel for the whole batch.
  // In the single-time methods the same position holds an array of identifiers, which is why their
  // texts leave it out.
  return Format("AddTyValuesSingleChannel(%d,%08X,...)", a.Long(0), Hex(a.Long(1)));
}
std::string AddValuesSingleChannelText(Args& a, const Self&) {
  return Format("AddValuesSingleChannel(%d,%08X,...)", a.Long(0), Hex(a.Long(1)));
}
std::string AddTyValuesSingleTimeText(Args& a, const Self&) {
  return Format("AddTyValuesSingleTime(%d,...)", a.Long(0));
}
std::string AddValuesSingleTimeText(Args& a, const Self&) {
  return Format("AddValuesSingleTime(%d,...)", a.Long(0));
}
std::string AddTyValuesSingleChannelAndQualityText(Args& a, const Self&) {
  // Byte(4) fits only the AndQuality shapes, where one quality applies to every record; the other
  // batch shapes have an array there. It is printed in decimal, unlike in AddValueText: a quality
  // of 192 reads 192 here and C0 there.
  return Format("AddTyValuesSingleChannelAndQuality(%d,%08X,...,%d)", a.Long(0), Hex(a.Long(1)),
                a.Byte(4));
}
std::string AddValuesSingleChannelAndQualityText(Args& a, const Self&) {
  return Format("AddValuesSingleChannelAndQuality(%d,%08X,...,%d)", a.Long(0), Hex(a.Long(1)),
                a.Byte(4));
}
std::string AddTyValuesSingleTimeAndQualityText(Args& a, const Self&) {
  return Format("AddTyValuesSingleTimeAndQuality(%d,...,%d)", a.Long(0), a.Byte(4));
}
std::string AddValuesSingleTimeAndQualityText(Args& a, const Self&) {
  return Format("AddValuesSingleTimeAndQuality(%d,...,%d)", a.Long(0), a.Byte(4));
}
std::string RequestArchiveTimeSpanText(Args& a, const Self&) {
  // Positions 2 and 3 are 64-bit values read as raw bits, which lets the DN twin use this text
  // unchanged.
  return Format("RequestArchiveTimeSpan(%08X,%d,%08X:%08X,%08X:%08X)", Hex(a.Long(0)), a.Long(1),
                Hi(a.Bits(2)), Lo(a.Bits(2)), Hi(a.Bits(3)), Lo(a.Bits(3)));
}
// The three information methods: the channel and the progress codes.
template <const char* kName>
std::string InformationText(Args& a, const Self&) {
  // The name is a template argument because a row stores a plain function pointer, which has no
  // room for captured data. Each name yields its own function with the same signature.
  return Format("%s(%08X,%d,...,%d)", kName, Hex(a.Long(0)), ChannelProgress(),
                AddChannelProgress());
}
// These names are constexpr arrays at namespace scope because a string literal can't be a template
// argument; the array's address needs static storage.
constexpr char kGetTyChannelInformation[] = "GetTyChannelInformation";
constexpr char kGetChannelInformation[] = "GetChannelInformation";
constexpr char kGetChannelInformationWithFormat[] = "GetChannelInformationWithFormat";
std::string GetChannelIDsText(Args& a, const Self&) {
  return Format("GetChannelIDs(%08X, ...)", Hex(a.Long(0)));
}
std::string GetTyChannelHistoryText(Args& a, const Self&) {
  return Format("GetTyChannelHistory(%08X,%d, ...)", Hex(a.Long(0)), a.Long(1));
}
// Also covers GetChannelHistoryDN. That row has its own body, but the body differs only in the
// element type it asks History to use for the times.
std::string GetChannelHistoryText(Args& a, const Self&) {
  return Format("GetChannelHistory(%08X,%d, ...)", Hex(a.Long(0)), a.Long(1));
}
std::string NewTripsText(Args& a, const Self&) { return Format("NewTrips(%d, ...)", a.Long(0)); }
std::string SetTripInformationText(Args& a, const Self&) {
  return Format("SetTripInformation(%08X,%d, ...)", Hex(a.Long(0)), a.Short(1));
}
std::string GetTripInformationText(Args& a, const Self&) {
  return Format("GetTripInformation(%08X,%d, ...)", Hex(a.Long(0)), a.Short(1));
}
std::string GetTripListText(Args&, const Self&) { return "GetTripList(...)"; }
std::string LogGroupCountText(Args&, const Self&) { return "get_LogGroupCount(...)"; }
std::string LogRuleCountText(Args&, const Self&) { return "get_LogRuleCount(...)"; }
std::string GetLogGroupText(Args& a, const Self&) {
  return Format("GetLogGroup(%d,...)", a.Short(0));
}
// Four rows share this text: the plain method, the one with reduction, and the DN twin of each. A
// report therefore names GetLogRule for all of them.
std::string GetLogRuleText(Args& a, const Self&) { return Format("GetLogRule(%d,...)", a.Short(0)); }
std::string RemoveLogGroupText(Args& a, const Self&) {
  return Format("RemoveLogGroup(%d)", a.Short(0));
}
std::string RemoveLogRuleText(Args& a, const Self&) {
  return Format("RemoveLogRule(%d)", a.Short(0));
}
std::string RemoveAllLogGroupsAndRulesText(Args&, const Self&) {
  return "RemoveAllLogGroupsAndRules()";
}
std::string AddLogGroupText(Args& a, const Self&) {
  // The question mark stands for position 0, which is left unprinted; the numbers after it start
  // at position 1.
  return Format("AddLogGroup(?,%d,...)", a.Long(1));
}
std::string AddLogRuleText(Args& a, const Self&) {
  // As with GetLogRuleText, four rows lead here, so positions 1 and 2 must keep their meaning in
  // the variants with reduction and in the DN twins.
  return Format("AddLogRule(?,%d,%d,...)", a.Long(1), a.Short(2));
}
std::string GetLogGroupActivationText(Args&, const Self&) { return "GetLogGroupActivation(...)"; }
std::string GetChannelLogActivationText(Args& a, const Self&) {
  return Format("GetChannelLogActivation(%d,...)", a.Long(0));
}
std::string CleanArchivesText(Args& a, const Self&) {
  // The ellipsis covers position 1, so the two 64-bit values come from positions 2 and 3.
  return Format("CleanArchives(%d,...,%08X:%08X,%08X:%08X)", a.Long(0), Hi(a.Bits(2)),
                Lo(a.Bits(2)), Hi(a.Bits(3)), Lo(a.Bits(3)));
}
std::string SetArchiveDirectoryText(Args& a, const Self&) {
  // The directory precedes the numbers, so if it fills the buffer in Format, the two hex values
  // are what gets cut off.
  return Format("SetArchiveDirectory(%s, %08X, %08X)", a.Text(0).c_str(), Hex(a.Long(1)),
                Hex(a.Long(2)));
}
std::string ActivateManualLogRuleText(Args& a, const Self&) {
  return Format("ActivateManualLogRule(%d, %c)", a.Long(0), YesNo(a.Bool(1)));
}
std::string GetManualLogChannelIDsText(Args& a, const Self&) {
  return Format("GetManualLogChannelIDs(%d, ...)", a.Long(0));
}
std::string SetChannelDescriptionText(Args& a, const Self&) {
  return Format("SetChannelDescription(%08X,%s)", Hex(a.Long(0)), a.Text(1).c_str());
}
std::string GetMostRecentArchiveTimestampText(Args& a, const Self&) {
  return Format("GetMostRecentArchiveTimestamp(%08X,%08X)", Hex(a.Long(0)), Hex(a.Long(1)));
}
std::string ForceArchivingText(Args& a, const Self&) {
  return Format("ForceArchiving(%08X,%08X,%c)", Hex(a.Long(0)), Hex(a.Long(1)), YesNo(a.Bool(2)));
}
std::string DisableArchivingText(Args& a, const Self&) {
  return Format("DisableArchiving(%c)", YesNo(a.Bool(0)));
}
std::string IsArchivingDisabledText(Args&, const Self&) { return "IsArchivingDisabled()"; }
std::string GetNetworkStatusText(Args& a, const Self&) {
  return Format("GetNetworkStatus(%d, ...)", a.Long(0));
}
std::string ChannelCountText(Args&, const Self& s) {
  // The call offers no argument worth reading here, so the object's source id is what identifies
  // the caller.
  return Format("get_ChannelCount(%08X)", s.source_id());
}
std::string ActiveLogChannelsForSourceText(Args&, const Self& s) {
  // Shows the slot derived from the source id, in decimal, where ChannelCountText shows the id
  // itself in hex. The cast gives %d the int it requires, since varargs would not convert a wider
  // type.
  return Format("ActiveLogChannelsForSource(%d)", static_cast<int>(SourceSlotOf(s.source_id())));
}

// The methods the interface leaves without a guard: the two time
// conversions and the two selected-channel calls.
constexpr DispatchRow<CDataShare>::FaultText kUnguarded = nullptr;

}  // namespace

// Order is free, but each DISPID may appear only once: FindDispatchRow returns the first match, so
// a second row for the same number would never be reached. Two DISPIDs may share a handler only if
// their parameters sit at the same positions, as the DN twins do; where the output element type
// differs, as in the history calls, the twin has a body of its own. A null text does more than
// drop the report, because it makes the handler run without the guard.
const CDataShare::Row CDataShare::kRows[] = {
    {kDispRegisterSource, &Self::RegisterSource, RegisterSourceText},
    {kDispRegisterSink, &Self::RegisterSink, RegisterSinkText},
    {kDispUnregisterSource, &Self::UnregisterSource, UnregisterSourceText},
    {kDispUnregisterSink, &Self::UnregisterSink, UnregisterSinkText},
    {kDispAddChannel, &Self::AddChannel, AddChannelText},
    {kDispRemoveChannel, &Self::RemoveChannel, RemoveChannelText},
    {kDispAddValue, &Self::AddValue, AddValueText},
    {kDispAddValues, &Self::AddValues, AddValuesText},
    {kDispAddValuesSingleChannel, &Self::AddValuesSingleChannel, AddValuesSingleChannelText},
    {kDispAddValuesSingleTime, &Self::AddValuesSingleTime, AddValuesSingleTimeText},
    {kDispAddValuesSingleChannelAndQuality, &Self::AddValuesSingleChannelAndQuality,
     AddValuesSingleChannelAndQualityText},
    {kDispAddValuesSingleTimeAndQuality, &Self::AddValuesSingleTimeAndQuality,
     AddValuesSingleTimeAndQualityText},
    {kDispGetChannelInformation, &Self::GetChannelInformation,
     InformationText<kGetChannelInformation>},
    {kDispChannelCount, &Self::ChannelCount, ChannelCountText},
    {kDispGetChannelIDs, &Self::GetChannelIDs, GetChannelIDsText},
    {kDispGetChannelHistory, &Self::GetChannelHistory, GetChannelHistoryText},
    {kDispAddTyChannel, &Self::AddTyChannel, AddTyChannelText},
    {kDispAddTyValue, &Self::AddTyValue, AddValueText},
    {kDispAddTyValues, &Self::AddTyValues, AddTyValuesText},
    {kDispAddTyValuesSingleChannel, &Self::AddTyValuesSingleChannel,
     AddTyValuesSingleChannelText},
    {kDispAddTyValuesSingleTime, &Self::AddTyValuesSingleTime, AddTyValuesSingleTimeText},
    {kDispAddTyValuesSingleChannelAndQuality, &Self::AddTyValuesSingleChannelAndQuality,
     AddTyValuesSingleChannelAndQualityText},
    {kDispAddTyValuesSingleTimeAndQuality, &Self::AddTyValuesSingleTimeAndQuality,
     AddTyValuesSingleTimeAndQualityText},
    {kDispGetTyChannelInformation, &Self::GetTyChannelInformation,
     InformationText<kGetTyChannelInformation>},
    {kDispGetTyChannelHistory, &Self::GetTyChannelHistory, GetTyChannelHistoryText},
    {kDispRequestArchiveTimeSpan, &Self::RequestArchiveTimeSpan, RequestArchiveTimeSpanText},
    {kDispMSecTimeToDate, &Self::MSecTimeToDate, kUnguarded},
    {kDispDateToMSecTime, &Self::DateToMSecTime, kUnguarded},
    {kDispNewTrips, &Self::NewTrips, NewTripsText},
    {kDispSetTripInformation, &Self::SetTripInformation, SetTripInformationText},
    {kDispGetTripInformation, &Self::GetTripInformation, GetTripInformationText},
    {kDispGetTripList, &Self::GetTripList, GetTripListText},
    {kDispLogGroupCount, &Self::LogGroupCount, LogGroupCountText},
    {kDispLogRuleCount, &Self::LogRuleCount, LogRuleCountText},
    {kDispGetLogGroup, &Self::GetLogGroup, GetLogGroupText},
    {kDispGetLogRule, &Self::GetLogRule, GetLogRuleText},
    {kDispRemoveLogGroup, &Self::RemoveLogGroup, RemoveLogGroupText},
    {kDispRemoveLogRule, &Self::RemoveLogRule, RemoveLogRuleText},
    {kDispRemoveAllLogGroupsAndRules, &Self::RemoveAllLogGroupsAndRules,
     RemoveAllLogGroupsAndRulesText},
    {kDispAddLogGroup, &Self::AddLogGroup, AddLogGroupText},
    {kDispAddLogRule, &Self::AddLogRule, AddLogRuleText},
    {kDispGetLogGroupActivation, &Self::GetLogGroupActivation, GetLogGroupActivationText},
    {kDispGetChannelLogActivation, &Self::GetChannelLogActivation, GetChannelLogActivationText},
    {kDispCleanArchives, &Self::CleanArchives, CleanArchivesText},
    {kDispRegisterSinkType, &Self::RegisterSinkType, RegisterSinkTypeText},
    {kDispActiveLogChannelsForSource, &Self::ActiveLogChannelsForSource,
     ActiveLogChannelsForSourceText},
    {kDispSetArchiveDirectory, &Self::SetArchiveDirectory, SetArchiveDirectoryText},
    {kDispActivateManualLogRule, &Self::ActivateManualLogRule, ActivateManualLogRuleText},
    {kDispSetChannelDescription, &Self::SetChannelDescription, SetChannelDescriptionText},
    {kDispGetMostRecentArchiveTimestamp, &Self::GetMostRecentArchiveTimestamp,
     GetMostRecentArchiveTimestampText},
    {kDispForceArchiving, &Self::ForceArchiving, ForceArchivingText},
    {kDispGetNetworkStatus, &Self::GetNetworkStatus, GetNetworkStatusText},
    {kDispGetManualLogChannelIDs, &Self::GetManualLogChannelIDs, GetManualLogChannelIDsText},
    {kDispRegisterSinkChannels, &Self::RegisterSinkChannels, kUnguarded},
    {kDispUnregisterSinkChannels, &Self::UnregisterSinkChannels, kUnguarded},
    {kDispAddChannelEx, &Self::AddChannelEx, AddChannelText},
    {kDispAddChannelWithFormat, &Self::AddChannelWithFormat, AddChannelText},
    {kDispGetChannelInformationWithFormat, &Self::GetChannelInformationWithFormat,
     InformationText<kGetChannelInformationWithFormat>},
    {kDispGetLogRuleWithReduction, &Self::GetLogRuleWithReduction, GetLogRuleText},
    {kDispAddLogRuleWithReduction, &Self::AddLogRuleWithReduction, AddLogRuleText},
    {kDispInjectValues, &Self::InjectValues, InjectValuesText},
    // The DN twins take the same bits as their CURRENCY twins.
    {kDispAddValueDN, &Self::AddValue, AddValueText},
    {kDispAddValuesDN, &Self::AddValues, AddValuesText},
    {kDispAddValuesSingleChannelDN, &Self::AddValuesSingleChannel, AddValuesSingleChannelText},
    {kDispAddValuesSingleTimeDN, &Self::AddValuesSingleTime, AddValuesSingleTimeText},
    {kDispAddValuesSingleChannelAndQualityDN, &Self::AddValuesSingleChannelAndQuality,
     AddValuesSingleChannelAndQualityText},
    {kDispAddValuesSingleTimeAndQualityDN, &Self::AddValuesSingleTimeAndQuality,
     AddValuesSingleTimeAndQualityText},
    {kDispGetChannelHistoryDN, &Self::GetChannelHistoryDN, GetChannelHistoryText},
    {kDispRequestArchiveTimeSpanDN, &Self::RequestArchiveTimeSpan, RequestArchiveTimeSpanText},
    {kDispNewTripsDN, &Self::NewTrips, NewTripsText},
    {kDispGetLogRuleDN, &Self::GetLogRule, GetLogRuleText},
    {kDispAddLogRuleDN, &Self::AddLogRule, AddLogRuleText},
    {kDispCleanArchivesDN, &Self::CleanArchives, CleanArchivesText},
    {kDispRegisterSinkTypeDN, &Self::RegisterSinkTypeDN, RegisterSinkTypeText},
    {kDispGetMostRecentArchiveTimestampDN, &Self::GetMostRecentArchiveTimestamp,
     GetMostRecentArchiveTimestampText},
    {kDispGetNetworkStatusDN, &Self::GetNetworkStatusDN, GetNetworkStatusText},
    {kDispDisableArchiving, &Self::DisableArchiving, DisableArchivingText},
    {kDispIsArchivingDisabled, &Self::IsArchivingDisabled, IsArchivingDisabledText},
    {kDispGetLogRuleWithReductionDN, &Self::GetLogRuleWithReduction, GetLogRuleText},
    {kDispAddLogRuleWithReductionDN, &Self::AddLogRuleWithReduction, AddLogRuleText},
    {kDispInjectValuesDN, &Self::InjectValues, InjectValuesText},
};

std::span<const CDataShare::Row> CDataShare::Rows() {
  // The check stands after the table because the array's length comes from its initializer. A
  // forgotten or surplus row stops the build, but a duplicate that replaces another row keeps the
  // count right and passes.
  static_assert(std::size(kRows) == kDataShareMethodCount);
  // The span refers to the static table without copying it, so callers may keep pointers to its
  // rows.
  return kRows;
}

}  // namespace mv
