/*
 * Renders one call as a short line of text: a method name followed by selected arguments.
 * FaultContext picks a format by DISPID, reads the arguments by position and prints ids and masks
 * in hex, leaving out arrays and other parts as "...". Related DISPIDs, such as a method and its
 * DN form, share one text, so the name shown is not always the one that was called. A DISPID
 * without a case of its own gets its name from the method table.
 */
#include "server/fault_context.h"

#include <cstdarg>
#include <cstdio>

#include "interfaces/data_share_methods.h"
#include "server/core/diagnostics/exception_guard.h"

namespace mv {
namespace {

// The attribute makes the compiler check the arguments against the format string. It stands on a
// separate declaration because GCC does not accept it in this place on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // vsnprintf cuts the text at 511 characters plus the terminator. A very long name or path
  // therefore costs the arguments printed after it, but cannot overrun the buffer.
  char buffer[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  return buffer;
}

// Converts to unsigned before shifting, so a negative number brings in no sign bits. With Lo this
// splits 0x01D9000012345678 into 01D90000 and 12345678.
unsigned Hi(int64_t bits) { return static_cast<unsigned>(static_cast<uint64_t>(bits) >> 32); }
unsigned Lo(int64_t bits) { return static_cast<unsigned>(static_cast<uint64_t>(bits)); }
// %X expects an unsigned int; -1 comes out as FFFFFFFF.
unsigned Hex(int32_t v) { return static_cast<unsigned>(v); }
char YesNo(bool b) { return b ? 'Y' : 'N'; }

}  // namespace

// Positions in `a` count from 0 in the order of the method's parameters, so a changed signature
// needs its case changed too. `source_id` appears only in the texts for RegisterSource,
// get_ChannelCount and ActiveLogChannelsForSource.
std::string FaultContext(DispIdNumber dispid, const CallArgs& a, uint32_t source_id) {
  switch (dispid) {
    case kDispRegisterSource:
      // Should Text return a temporary string, it lasts until the end of the full expression, so
      // the pointer from c_str() stays valid while Format runs.
      return Format("RegisterSource(%s, %08X)", a.Text(0).c_str(), source_id);
    case kDispRegisterSink:
      // Reads no argument: the text always shows RegisterSinkType(FFFFFFBF), a mask with all bits
      // set but 0x40.
      return Format("RegisterSinkType(%08X)", 0xFFFFFFBFu);
    case kDispRegisterSinkType:
    case kDispRegisterSinkTypeDN:
      return Format("RegisterSinkType(%08X)", Hex(a.Long(0)));
    case kDispUnregisterSource:
      return Format("UnregisterSource(%08X)", Hex(a.Long(0)));
    case kDispUnregisterSink:
      return "UnregisterSink()";
    case kDispAddTyChannel:
      return Format("AddTyChannel(%08X,%d,%s,%s,%s,%d,...)", Hex(a.Long(0)), a.Long(1),
                    a.Text(2).c_str(), a.Text(3).c_str(), a.Text(4).c_str(), a.Short(5));
    case kDispAddChannel:
    case kDispAddChannelEx:
    case kDispAddChannelWithFormat:
      // The two numbers after the @ are not arguments of the call but the progress counters as
      // they stand when the text is made. The call's own arguments start with the id.
      return Format("AddChannelWithFormat(@ %d/%d, %08X,%s,%s,%s,%d,...)", AddChannelProgress(),
                    ChannelProgress(), Hex(a.Long(0)), a.Text(1).c_str(), a.Text(2).c_str(),
                    a.Text(3).c_str(), a.Short(4));
    case kDispRemoveChannel:
      return Format("RemoveChannel(%08X @ %d)", Hex(a.Long(0)), ChannelProgress());
    case kDispAddValue:
    case kDispAddValueDN:
    case kDispAddTyValue:
      // The second number is the type of the value's variant and not the value: a VT_R4 prints 4
      // and a VT_R8 prints 5. The 64-bit argument 2 is shown as its high and low halves, and the
      // byte as two hex digits, so 192 reads C0.
      return Format("AddTyValue(%08X,%d,%08X:%08X,%02X)", Hex(a.Long(0)), a.Value(1).vt(),
                    Hi(a.Bits(2)), Lo(a.Bits(2)), a.Byte(3));
    case kDispAddValues:
    case kDispAddValuesDN:
      // Only the element count is printed; the arrays that follow it are not read.
      return Format("AddValues(%d,...)", a.Long(0));
    case kDispInjectValues:
    case kDispInjectValuesDN:
      return Format("InjectValues(%d,...)", a.Long(0));
    case kDispAddTyValues:
      return Format("AddTyValues(%d,...)", a.Long(0));
    case kDispAddTyValuesSingleChannel:
      return Format("AddTyValuesSingleChannel(%d,%08X,...)", a.Long(0), Hex(a.Long(1)));
    case kDispAddValuesSingleChannel:
    case kDispAddValuesSingleChannelDN:
      return Format("AddValuesSingleChannel(%d,%08X,...)", a.Long(0), Hex(a.Long(1)));
    case kDispAddTyValuesSingleTime:
      return Format("AddTyValuesSingleTime(%d,...)", a.Long(0));
    case kDispAddValuesSingleTime:
    case kDispAddValuesSingleTimeDN:
      return Format("AddValuesSingleTime(%d,...)", a.Long(0));
    case kDispAddTyValuesSingleChannelAndQuality:
      // Arguments 2 and 3 are skipped as "...", and argument 4 is printed in decimal, so the 192
      // that AddTyValue shows as C0 reads 192 here.
      return Format("AddTyValuesSingleChannelAndQuality(%d,%08X,...,%d)", a.Long(0),
                    Hex(a.Long(1)), a.Byte(4));
    case kDispAddValuesSingleChannelAndQuality:
    case kDispAddValuesSingleChannelAndQualityDN:
      return Format("AddValuesSingleChannelAndQuality(%d,%08X,...,%d)", a.Long(0),
                    Hex(a.Long(1)), a.Byte(4));
    case kDispAddTyValuesSingleTimeAndQuality:
      return Format("AddTyValuesSingleTimeAndQuality(%d,...,%d)", a.Long(0), a.Byte(4));
    case kDispAddValuesSingleTimeAndQuality:
    case kDispAddValuesSingleTimeAndQualityDN:
      return Format("AddValuesSingleTimeAndQuality(%d,...,%d)", a.Long(0), a.Byte(4));
    case kDispRequestArchiveTimeSpan:
    case kDispRequestArchiveTimeSpanDN:
      // Arguments 2 and 3 are 64 bits wide, and each is printed as high:low. Both forms of the
      // call print the raw bits, with no conversion to a date.
      return Format("RequestArchiveTimeSpan(%08X,%d,%08X:%08X,%08X:%08X)", Hex(a.Long(0)),
                    a.Long(1), Hi(a.Bits(2)), Lo(a.Bits(2)), Hi(a.Bits(3)), Lo(a.Bits(3)));
    case kDispGetTyChannelInformation:
      // The number after the id and the one at the end are progress counters, in the opposite
      // order to the AddChannelWithFormat text.
      return Format("GetTyChannelInformation(%08X,%d,...,%d)", Hex(a.Long(0)),
                    ChannelProgress(), AddChannelProgress());
    case kDispGetChannelInformation:
      return Format("GetChannelInformation(%08X,%d,...,%d)", Hex(a.Long(0)), ChannelProgress(),
                    AddChannelProgress());
    case kDispGetChannelInformationWithFormat:
      return Format("GetChannelInformationWithFormat(%08X,%d,...,%d)", Hex(a.Long(0)),
                    ChannelProgress(), AddChannelProgress());
    case kDispGetChannelIDs:
      return Format("GetChannelIDs(%08X, ...)", Hex(a.Long(0)));
    case kDispGetTyChannelHistory:
      return Format("GetTyChannelHistory(%08X,%d, ...)", Hex(a.Long(0)), a.Long(1));
    case kDispGetChannelHistory:
    case kDispGetChannelHistoryDN:
      return Format("GetChannelHistory(%08X,%d, ...)", Hex(a.Long(0)), a.Long(1));
    case kDispNewTrips:
    case kDispNewTripsDN:
      return Format("NewTrips(%d, ...)", a.Long(0));
    case kDispSetTripInformation:
      return Format("SetTripInformation(%08X,%d, ...)", Hex(a.Long(0)), a.Short(1));
    case kDispGetTripInformation:
      return Format("GetTripInformation(%08X,%d, ...)", Hex(a.Long(0)), a.Short(1));
    case kDispGetTripList:
      return "GetTripList(...)";
    case kDispLogGroupCount:
      return "get_LogGroupCount(...)";
    case kDispLogRuleCount:
      return "get_LogRuleCount(...)";
    case kDispGetLogGroup:
      return Format("GetLogGroup(%d,...)", a.Short(0));
    case kDispGetLogRule:
    case kDispGetLogRuleDN:
    case kDispGetLogRuleWithReduction:
    case kDispGetLogRuleWithReductionDN:
      return Format("GetLogRule(%d,...)", a.Short(0));
    case kDispRemoveLogGroup:
      return Format("RemoveLogGroup(%d)", a.Short(0));
    case kDispRemoveLogRule:
      return Format("RemoveLogRule(%d)", a.Short(0));
    case kDispRemoveAllLogGroupsAndRules:
      return "RemoveAllLogGroupsAndRules()";
    case kDispAddLogGroup:
      // The "?" holds the place of argument 0, which is not printed; the number after it is
      // argument 1.
      return Format("AddLogGroup(?,%d,...)", a.Long(1));
    case kDispAddLogRule:
    case kDispAddLogRuleDN:
    case kDispAddLogRuleWithReduction:
    case kDispAddLogRuleWithReductionDN:
      return Format("AddLogRule(?,%d,%d,...)", a.Long(1), a.Short(2));
    case kDispGetLogGroupActivation:
      return "GetLogGroupActivation(...)";
    case kDispGetChannelLogActivation:
      return Format("GetChannelLogActivation(%d,...)", a.Long(0));
    case kDispCleanArchives:
    case kDispCleanArchivesDN:
      // Argument 1 is left out as "..."; the two pairs are the halves of arguments 2 and 3.
      return Format("CleanArchives(%d,...,%08X:%08X,%08X:%08X)", a.Long(0), Hi(a.Bits(2)),
                    Lo(a.Bits(2)), Hi(a.Bits(3)), Lo(a.Bits(3)));
    case kDispSetArchiveDirectory:
      return Format("SetArchiveDirectory(%s, %08X, %08X)", a.Text(0).c_str(), Hex(a.Long(1)),
                    Hex(a.Long(2)));
    case kDispActivateManualLogRule:
      return Format("ActivateManualLogRule(%d, %c)", a.Long(0), YesNo(a.Bool(1)));
    case kDispGetManualLogChannelIDs:
      return Format("GetManualLogChannelIDs(%d, ...)", a.Long(0));
    case kDispSetChannelDescription:
      return Format("SetChannelDescription(%08X,%s)", Hex(a.Long(0)), a.Text(1).c_str());
    case kDispGetMostRecentArchiveTimestamp:
    case kDispGetMostRecentArchiveTimestampDN:
      return Format("GetMostRecentArchiveTimestamp(%08X,%08X)", Hex(a.Long(0)), Hex(a.Long(1)));
    case kDispForceArchiving:
      return Format("ForceArchiving(%08X,%08X,%c)", Hex(a.Long(0)), Hex(a.Long(1)),
                    YesNo(a.Bool(2)));
    case kDispDisableArchiving:
      return Format("DisableArchiving(%c)", YesNo(a.Bool(0)));
    case kDispIsArchivingDisabled:
      return "IsArchivingDisabled()";
    case kDispGetNetworkStatus:
    case kDispGetNetworkStatusDN:
      return Format("GetNetworkStatus(%d, ...)", a.Long(0));
    case kDispChannelCount:
      return Format("get_ChannelCount(%08X)", source_id);
    case kDispActiveLogChannelsForSource:
      // The slot is worked out from the caller's source id and not from the call's arguments; the
      // cast gives %d the int it expects.
      return Format("ActiveLogChannelsForSource(%d)", static_cast<int>(SourceSlotOf(source_id)));
    default:
      break;
  }
  // A DISPID missing from the table too gives a null pointer and the fixed text "IDataShare(?)",
  // so some text comes back for any number. Building a std::string in one arm gives both arms of
  // the conditional a common type.
  const MethodInfo* m = FindDataShareMethod(dispid);
  return m != nullptr ? std::string(m->name) + "(...)" : "IDataShare(?)";
}

}  // namespace mv
