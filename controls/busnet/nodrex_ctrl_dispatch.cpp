// nodrexCtrl's members by DISPID, for hosts that call it late-bound.
#include "controls/busnet/nodrex_ctrl.h"
#include "controls/core/control_args.h"

namespace mv {
namespace {

// DISPIDs of nodrexCtrl.
constexpr DispId kSelectedPort = 2, kBusSpeed = 5, kNodesPerPort = 7, kChannelsPerNode = 8,
                 kSelectedNode = 10, kSelectedChannel = 11, kChannelCount = 12,
                 kSelectedInUse = 13, kSelectedName = 29, kLanguage = 30, kPortCount = 33,
                 kCentralBalance = 42, kBalanceChannels = 43, kSetLocalParam = 44,
                 kSendAllParam = 45, kFindChannel = 49, kSelectDefaultInterface = 50,
                 kShowPropertyWindow = 51, kInUse = 52, kActive = 53, kMeasType = 54, kGain = 55,
                 kValue = 57, kUnits = 58, kName = 60, kBridge = 61, kKFac = 62, kChanID = 63,
                 kBUse = 65, kBalValue = 1002, kEnabled = 1003, kOperatingMode = 1005,
                 kDevType = 1010, kUnitsTx = 1012, kSettingsText = 1021, kCancelled = 1022,
                 kInterval = 1024, kTareUseEx = 2001, kCalcTareValueEx = 2002;

}  // namespace

HRESULT NodrexCtrl::GetIdOfName(const std::string& name, DispId* dispid) const {
  if (name == "TareUseEx") {
    *dispid = kTareUseEx;
    return S_OK;
  }
  if (name == "CalcTareValueEx") {
    *dispid = kCalcTareValueEx;
    return S_OK;
  }
  return ControlObject::GetIdOfName(name, dispid);
}

InvokeResult NodrexCtrl::Invoke(DispId dispid, ArgumentList& args) {
  ControlArgs a(args);
  // Network properties: a get without arguments, a let with one.
  auto int16_property = [&](int16_t current, void (NodrexCtrl::*set)(int16_t)) {
    if (a.IsGet()) return InvokeOk(Variant(current));
    int16_t v = 0;
    if (set == nullptr) return InvokeFailed(DISP_E_MEMBERNOTFOUND, "the property is read-only");
    if (!a.Expect(1) || !a.Int16(0, &v)) return a.Failure();
    (this->*set)(v);
    return InvokeOk();
  };
  switch (dispid) {
    case kSelectedPort: return int16_property(SelectedPort(), &NodrexCtrl::SetSelectedPort);
    case kSelectedNode: return int16_property(SelectedNode(), &NodrexCtrl::SetSelectedNode);
    case kSelectedChannel:
      return int16_property(SelectedChannel(), &NodrexCtrl::SetSelectedChannel);
    case kNodesPerPort: return int16_property(NodesPerPort(), nullptr);
    case kChannelsPerNode: return int16_property(ChannelsPerNode(), nullptr);
    case kPortCount: return int16_property(PortCount(), nullptr);
    case kChannelCount: return int16_property(ChannelCount(), nullptr);
    case kBusSpeed: return InvokeOk(Variant(BusSpeed()));
    case kSelectedInUse: return InvokeOk(Variant(SelectedInUse()));
    case kSelectedName: return InvokeOk(Variant(SelectedName()));
    case kCancelled: return InvokeOk(Variant(Cancelled()));
    case kLanguage: {
      int32_t v = 0;
      if (!a.Expect(1) || !a.Int32(0, &v)) return a.Failure();
      SetLanguage(v);
      return InvokeOk();
    }
    case kEnabled: {
      bool v = false;
      if (!a.Expect(1) || !a.Bool(0, &v)) return a.Failure();
      SetEnabled(v);
      return InvokeOk();
    }
    case kOperatingMode: {
      if (a.IsGet()) return InvokeOk(Variant(OperatingMode()));
      int32_t v = 0;
      if (!a.Expect(1) || !a.Int32(0, &v)) return a.Failure();
      SetOperatingMode(v);
      return InvokeOk();
    }
    case kCentralBalance:
    case kSetLocalParam:
    case kSendAllParam:
    case kSelectDefaultInterface:
      if (!a.Expect(0)) return a.Failure();
      if (dispid == kCentralBalance) CentralBalance();
      if (dispid == kSetLocalParam) SetLocalParam();
      if (dispid == kSendAllParam) SendAllParam();
      if (dispid == kSelectDefaultInterface) SelectDefaultInterface();
      return InvokeOk();
    case kBalanceChannels: {
      std::string list;
      if (!a.Expect(1) || !a.Text(0, &list)) return a.Failure();
      BalanceChannels(list);
      return InvokeOk();
    }
    case kShowPropertyWindow: {
      std::string title, list;
      if (!a.Expect(2) || !a.Text(0, &title) || !a.Text(1, &list)) return a.Failure();
      ShowPropertyWindow(title, list);
      return InvokeOk();
    }
    case kFindChannel: {
      int32_t id = 0;
      if (!a.Expect(4) || !a.Int32(0, &id)) return a.Failure();
      int16_t p = 0, n = 0, c = 0;
      const bool found = FindChannel(id, &p, &n, &c);
      if (found) {
        a.Put(1, Variant(p));
        a.Put(2, Variant(n));
        a.Put(3, Variant(c));
      }
      return InvokeOk(Variant(found));
    }
    default:
      break;
  }
  // Indexed channel properties: (p, n, c) to read, (p, n, c, value) to write.
  int16_t p = 0, n = 0, c = 0;
  if (a.size() < 3 || !a.Int16(0, &p) || !a.Int16(1, &n) || !a.Int16(2, &c)) {
    return a.size() < 3 ? UnknownMember(ControlName(), dispid) : a.Failure();
  }
  if (!a.Check(0, p >= 0 && p < PortCount() && n >= 0 && n < NodesPerPort() && c >= 0 &&
                      c < ChannelsPerNode(),
               "the address is outside the network")) {
    return a.Failure();
  }
  const bool get = a.size() == 3;
  if (!get && a.size() != 4) return InvokeFailed(DISP_E_BADPARAMCOUNT, "one value is written");
  const NodrexChannelState s = State(p, n, c);
  auto edit = [&](auto apply) {
    (void)Edit(p, n, c, apply);
    return InvokeOk();
  };
  switch (dispid) {
    case kValue: return get ? InvokeOk(Variant(Value(p, n, c))) : UnknownMember(ControlName(), dispid);
    case kChanID: return get ? InvokeOk(Variant(ChanID(p, n, c))) : UnknownMember(ControlName(), dispid);
    case kSettingsText: {
      if (get) return InvokeOk(Variant(SettingsText(p, n, c)));
      std::string text;
      if (!a.Text(3, &text)) return a.Failure();
      const HRESULT hr = SetSettingsText(p, n, c, text);
      return SUCCEEDED(hr) ? InvokeOk() : InvokeFailed(hr, "the settings text is refused");
    }
    case kName: case kUnitsTx: {
      const std::string& field = dispid == kName ? s.name : s.units_tx;
      if (get) return InvokeOk(Variant(field));
      std::string v;
      if (!a.Text(3, &v) || !a.Check(3, v.size() <= 255, "the text is longer than 255")) {
        return a.Failure();
      }
      return edit([&](NodrexChannelState& t) { (dispid == kName ? t.name : t.units_tx) = v; });
    }
    case kInUse: case kActive: case kBUse: {
      const bool current = dispid == kInUse ? s.in_use : dispid == kActive ? s.active : s.buse;
      if (get) return InvokeOk(Variant(current));
      bool v = false;
      if (!a.Bool(3, &v)) return a.Failure();
      return edit([&](NodrexChannelState& t) {
        (dispid == kInUse ? t.in_use : dispid == kActive ? t.active : t.buse) = v;
      });
    }
    case kMeasType: case kGain: case kUnits: case kDevType: {
      const int16_t current = dispid == kMeasType ? s.meas_type
                              : dispid == kGain   ? s.gain
                              : dispid == kUnits  ? s.units
                                                  : s.dev_type;
      if (get) return InvokeOk(Variant(current));
      int16_t v = 0;
      if (!a.Int16(3, &v) || !a.Check(3, v >= 0 && v <= 99, "the code is outside 0..99")) {
        return a.Failure();
      }
      return edit([&](NodrexChannelState& t) {
        (dispid == kMeasType ? t.meas_type
         : dispid == kGain   ? t.gain
         : dispid == kUnits  ? t.units
                             : t.dev_type) = v;
      });
    }
    case kBridge: case kKFac: case kBalValue: {
      const float current = dispid == kBridge ? s.bridge : dispid == kKFac ? s.kfac : s.bal_value;
      if (get) return InvokeOk(Variant(current));
      float v = 0;
      if (!a.Float(3, &v)) return a.Failure();
      return edit([&](NodrexChannelState& t) {
        (dispid == kBridge ? t.bridge : dispid == kKFac ? t.kfac : t.bal_value) = v;
      });
    }
    case kInterval: {
      if (get) return InvokeOk(Variant(s.interval_ms));
      int32_t v = 0;
      if (!a.Int32(3, &v) || !a.Check(3, v >= 0 && v <= 1000000000, "the interval is outside 0..1000000000")) {
        return a.Failure();
      }
      return edit([&](NodrexChannelState& t) { t.interval_ms = v; });
    }
    case kTareUseEx: {
      bool v = false;
      if (get || !a.Bool(3, &v)) return get ? UnknownMember(ControlName(), dispid) : a.Failure();
      return edit([&](NodrexChannelState& t) { t.tare_use = v; });
    }
    case kCalcTareValueEx: {
      double v = 0;
      if (get || !a.Double(3, &v)) return get ? UnknownMember(ControlName(), dispid) : a.Failure();
      return edit([&](NodrexChannelState& t) { t.tare_value = v; });
    }
    default:
      return UnknownMember(ControlName(), dispid);
  }
}

}  // namespace mv
