#ifndef MV_INTERFACES_CLASS_IDS_H_
#define MV_INTERFACES_CLASS_IDS_H_

namespace mv {

// Identities of the server's type library, interfaces and classes. They are
// written into the registry and travel between programs, so they never
// change. All three classes are served by one process: they share one
// application identity.
inline constexpr char kValdockLibId[] = "{3DC5B7E0-D653-11D4-B47D-00A024338AF6}";
inline constexpr char kValdockLibHelp[] = "Valdock 1.0 Type Library";
inline constexpr char kValdockAppId[] = "{3DC5B7E1-D653-11D4-B47D-00A024338AF6}";
inline constexpr char kValdockAppName[] = "Valdock";

inline constexpr char kIDataShareIid[] = "{3DC5B7ED-D653-11D4-B47D-00A024338AF6}";
inline constexpr char kDIDataShareEventsIid[] = "{CD08C0E1-F5E6-11D4-B498-00A024338AF6}";
inline constexpr char kINetworkShareIid[] = "{800FBAE3-E4A7-11D5-B5EE-00A024338AF6}";
inline constexpr char kIVChannelsIid[] = "{D0CD94A7-D0EB-49B2-89DA-68489817B53C}";

inline constexpr char kDataShareClsid[] = "{3DC5B7EE-D653-11D4-B47D-00A024338AF6}";
inline constexpr char kDataShareProgId[] = "Valdock.DataShare.1";
inline constexpr char kDataShareVersionIndependentProgId[] = "Valdock.DataShare";
inline constexpr char kDataShareDescription[] = "DataShare Class";

inline constexpr char kNetworkShareClsid[] = "{800FBAE4-E4A7-11D5-B5EE-00A024338AF6}";
inline constexpr char kNetworkShareProgId[] = "Valdock.NetworkShare.1";
inline constexpr char kNetworkShareVersionIndependentProgId[] = "Valdock.NetworkShare";
inline constexpr char kNetworkShareDescription[] = "NetworkShare Class";

inline constexpr char kVChannelsClsid[] = "{A8DF8C5F-9D51-42C6-9E68-FF5F625393C3}";
inline constexpr char kVChannelsProgId[] = "Valdock.VChannels.1";
inline constexpr char kVChannelsVersionIndependentProgId[] = "Valdock.VChannels";
inline constexpr char kVChannelsDescription[] = "VChannels Class";

}  // namespace mv

#endif  // MV_INTERFACES_CLASS_IDS_H_
