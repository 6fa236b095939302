/*
 * Registers the TR5120 property pages by giving each page id a factory that builds the widget
 * under the parent it receives. The system has a page class of its own, while the channel page is
 * a generic FieldsPage described by a list of labels and property ids.
 */
#include "controls/measuring_system/qt/tr5120_pages.h"

#include <QObject>

#include "controls/core/qt/fields_page.h"
#include "controls/measuring_system/qt/tr5120_system_page.h"
#include "controls/measuring_system/tr5120_channel_view.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "controls/measuring_system/tr5120_system_view.h"

namespace mv {

void RegisterTr5120PropertyPages() {
  RegisterPropertyPage(Tr5120SystemView::kPageId,
                       [](QWidget* parent) { return new Tr5120SystemPage(parent); });
  RegisterPropertyPage(Tr5120ChannelView::kPageId, [](QWidget* parent) {
    using namespace tr5120;
    // Built inside the factory, so the texts are translated when a page is made, not at
    // registration.
    QStringList excitation{QObject::tr("None")};
    // Each code is worth half a volt: 1 gives "0.5 V", 3 gives "1.5 V" and 20 gives "10.0 V". With
    // "None" at 0, a text's position equals its code, so the order must stay.
    for (int code = 1; code <= 20; ++code) {
      excitation << QString::number(code / 2.0, 'f', 1) + " V";
    }
    return new FieldsPage(
        QObject::tr("Channel"),
        {TextField(QObject::tr("Name:"), kChannelName),
         IntegerField(QObject::tr("Input Type:"), kMeasType, 0, 99),
         ChoiceField(QObject::tr("Range:"), kRange, {"+/-10 V", "+/-1000 mV", "+/-100 mV", "+/-10 mV"}),
         IntegerField(QObject::tr("Interval (ms):"), kMeasInterval, 0, 1000000000),
         ChoiceField(QObject::tr("Method:"), kMeasMethod,
                     {QObject::tr("Average"), QObject::tr("Maximum"), QObject::tr("Minimum")}),
         ChoiceField(QObject::tr("Excitation:"), kExcitation, excitation),
         NumberField(QObject::tr("k-Factor:"), kKFactor, 0),
         NumberField(QObject::tr("Bridge Factor:"), kBridgeFactor, 0),
         NumberField(QObject::tr("Bridge Load:"), kBridgeLoad),
         NumberField(QObject::tr("Dead Band:"), kDeadBand),
         NumberField(QObject::tr("Balance:"), kBalanceValue),
         NumberField(QObject::tr("Tare:"), kTareValue),
         TextField(QObject::tr("Units:"), kUnitsText)},
        parent);
  });
}

}  // namespace mv
