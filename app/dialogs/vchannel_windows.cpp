/*
 * Sets the factory for the document's virtual-channel control; each control it builds gets both
 * dialogs installed before the caller owns it. QPointer makes the captured window null once it is
 * destroyed.
 */
#include "app/dialogs/vchannel_windows.h"

#include <QPointer>

#include "controls/vchannel/qt/configuration_dialog.h"
#include "controls/vchannel/qt/rosette_dialog.h"
#include "controls/vchannel/vchannel.h"

namespace mv {

void PlugVirtualChannelWindows(DocumentServices* services, QWidget* owner) {
  const QPointer<QWidget> window(owner);
  services->new_vchannel_control = [window]() -> std::unique_ptr<VChannelControl> {
    auto control = std::make_unique<VChannel>();
    InstallRosetteDialog(control.get(), window);
    InstallConfigurationDialog(control.get(), window);
    return control;
  };
}

}  // namespace mv
