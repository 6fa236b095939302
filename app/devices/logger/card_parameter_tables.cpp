#include "app/devices/logger/card_parameter_model.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

// clang-format off
// Groups 100 General, 200 Sensor, 300 Strain, 400 Range, 500 Balance, 600 Trip.
constexpr int32_t kTx2bGroups[] = {100, 200, 300, 400, 500, 600};

// id, group, control property, kind, description (exact; its blanks are part
// of the captions). 1401 shows the unit of the E-modulus; 1601, 2001 and
// 2201 the range unit, which is also the unit of balance and trip values.
constexpr CardParameter kTx2bParameters[] = {
    {100, 100, 1, ParameterKind::kNumber,
     "100;Bridge Supply~7=Speisesp. (V)~19=Brugspanning;F;0.5;5"},
    {200, 100, 3, ParameterKind::kCode,
     "200;Signal Mode~7=Signalmodus~19=Signaalmode;I;0;1;Normal~19=Normaal;Capacitive~7=Kapazitiv~19=Kapacitief"},
    {300, 100, 2, ParameterKind::kCode,
     "300;Polarity   ~7=Polarität   ~19=Polariteit   ;I;0;1;Normal~19=Normaal;Inverted~7=Invertiert~19=Geïnverteerd"},
    {400, 100, 4, ParameterKind::kNumber,
     "400;Bridge Load~7=Brückenimp.~19=Brugimp.;F;-1e30;1e30"},
    {500, 100, 27, ParameterKind::kCode,
     "500;Presentation~7=Darstellung~19=Presentatie;I;0;3;Default~7=Standard~19=Standaard;Output in V~7=Ausgang in V~19=Versterk.Vo;Signal in V/V~19=Versterker;Phys. Unit~7=Phys. Einheit~19=Fys. eenheid"},
    {600, 100, 24, ParameterKind::kCode,
     "600;Bridge~7=Brücke~19=Brug;I;0;2;Full~7=Voll~19=Vol;Half~7=Halb~19=Half;Quarter~7=Viertel~19=Kwart"},
    {700, 100, 25, ParameterKind::kCode,
     "700;1/4 Comp.~7=1/4 Komp.;I;0;1;120E;350E"},
    {800, 200, 12, ParameterKind::kNumber,
     "800;Sensor Range~7=Sensormessbereich~19=Sensor bereik;F;-1e30;1e30"},
    {900, 200, 19, ParameterKind::kCode,
     "900;Unit     ~7=Einheit~19=Eenheid;I;0;22;%;bar;°C;g;g/mm²;G;Hz;inch;K;lbs;m;m/m;m/s;m/s²;N;Nm;N/mm²;Pa;ppm;psi;t;V;V/V"},
    {1000, 200, 13, ParameterKind::kNumber,
     "1000;Sensor V/V;F;-1e30;1e30"},
    {1100, 300, 15, ParameterKind::kNumber,
     "1100;K-Factor~7=k-Faktor;F;0;1e30"},
    {1200, 300, 16, ParameterKind::kNumber,
     "1200;Bridge Factor~7=Brückenfaktor~19=Brugfactor;F;0;1e30"},
    {1300, 300, 17, ParameterKind::kCode,
     "1300;Use E-Modulus~7=Mit E-Modul~19=Met E-Modulus;I;0;1;NO~7=Nein~19=Nee;YES~7=Ja~19=Ja"},
    {1400, 300, 14, ParameterKind::kNumber,
     "1400;E-Modulus~7=E-Modul;F;0;1e30"},
    {1500, 400, 10, ParameterKind::kCode,
     "1500;Range Of    ~7=Eingabe über~19=Bereik van;I;0;2;Signal V/V~19=Versterker;Sensor;Strain~7=Dehnung~19=Rekstroken"},
    {1600, 400, 9, ParameterKind::kNumber,
     "1600;Range       ~7=Messbereich~19=Meetbereik;F;-1e30;1e30"},
    {1700, 400, 8, ParameterKind::kNumber,
     "1700;Amplif. VOut~7=Am Ausgang (V)~19=Versterker Vo;F;-1e30;1e30"},
    {1800, 500, 7, ParameterKind::kCode,
     "1800;Use Balance~7=Abgleichwert~19=Balanswaarde;I;0;1;NO~7=Aus~19=Uit;YES~7=Aktiv~19=Actief"},
    {1900, 500, 35, ParameterKind::kNumber,
     "1900;R-Balance~7=R-Abgleich~19=R-Balans;F;-1e30;1e30"},
    {2000, 500, 36, ParameterKind::kNumber,
     "2000;C-Balance~7=C-Abgleich~19=C-Balans;F;-1e30;1e30"},
    {2100, 600, 29, ParameterKind::kNumber,
     "2100;Trip Level~7=Trip Grenzwert~19=Trip niveau;F;-1e30;1e30"},
    {2200, 600, 30, ParameterKind::kNumber,
     "2200;Trip Hysteresis~7=Trip Hysterese~19=Trip hysterese;F;-1e30;1e30"},
    {2300, 600, 31, ParameterKind::kCode,
     "2300;Trip Control~7=Trip Überwachung~19=Trip instelling;I;0;2;Inactive~7=Nicht Aktiv;High Signal~7=Überschreitung;Low Signal~7=Unterschreitung"},
    {2301, 600, 1007, ParameterKind::kCode,
     "2301;Trip Activation Period~7=Trip Aktivierungszeitraum~19=Trip activeringsperiode;I;0;16;Unused~7=Ungenutzt~19=Ongebruikt;100 msec.~7=100 mSek.;200 msec.~7=200 mSek.;500 msec.~7=500 mSek.;1 sec.~7=1 Sek.;2 sec.~7=2 Sek.;5 sec.~7=5 Sek.;10 sec.~7=10 Sek.;20 sec.~7=20 Sek.;30 sec.~7=30 Sek.;1 min.~7=1 Min.;2 min.~7=2 Min.;5 min.~7=5 Min.;10 min.~7=10 Min.;20 min.~7=20 Min.;30 min.~7=30 Min.;60 min.~7=60 Min."},
    {1401, 300, 0, ParameterKind::kFixedText,
     "1401;Unit     ~7=Einheit~19=Eenheid;s", "N/mm²"},
    {1601, 400, 11, ParameterKind::kText,
     "1601;Unit     ~7=Einheit~19=Eenheid;s"},
    {2001, 500, 11, ParameterKind::kText,
     "2001;Unit     ~7=Einheit~19=Eenheid;s"},
    {2201, 600, 11, ParameterKind::kText,
     "2201;Unit     ~7=Einheit~19=Eenheid;s"},
};

constexpr int32_t kTx4vGroups[] = {100, 500, 600};

// "Use Balance" and "Balance" edit the card's tare; 2001 and 2201 show its
// unit.
constexpr CardParameter kTx4vParameters[] = {
    {101, 100, 1026, ParameterKind::kCode,
     "101;Excitation~7=Speisung~19=Excitatie;I;0;1;5 V;1 mA"},
    {104, 100, 1019, ParameterKind::kCode,
     "104;Input Type~7=Eingangstyp~19=Soort ingang;I;0;4;DCV;Current~7=Strom~19=Stroom;Resistance~7=Widerstand~19=Weerstand;Thermocouple~7=Thermoelement~19=Thermokoppel;Pt-100"},
    {2020, 500, 1012, ParameterKind::kCode,
     "2020;Use Balance~7=Abgleichwert~19=Balanswaarde;I;0;1;NO~7=Aus~19=Uit;YES~7=Aktiv~19=Actief"},
    {2030, 500, 1018, ParameterKind::kNumber,
     "2030;Balance~7=Abgleich~19=Balans;F;-1e30;1e30"},
    {2100, 600, 1013, ParameterKind::kNumber,
     "2100;Trip Level~7=Trip Grenzwert~19=Trip niveau;F;-1e30;1e30"},
    {2200, 600, 1014, ParameterKind::kNumber,
     "2200;Trip Hysteresis~7=Trip Hysterese~19=Trip hysterese;F;-1e30;1e30"},
    {2300, 600, 1015, ParameterKind::kCode,
     "2300;Trip Control~7=Trip Überwachung~19=Trip instelling;I;0;2;Inactive~7=Nicht Aktiv;High Signal~7=Überschreitung;Low Signal~7=Unterschreitung"},
    {2301, 600, 1036, ParameterKind::kCode,
     "2301;Trip Activation Period~7=Trip Aktivierungszeitraum~19=Trip activeringsperiode;I;0;16;Unused~7=Ungenutzt~19=Ongebruikt;100 msec.~7=100 mSek.;200 msec.~7=200 mSek.;500 msec.~7=500 mSek.;1 sec.~7=1 Sek.;2 sec.~7=2 Sek.;5 sec.~7=5 Sek.;10 sec.~7=10 Sek.;20 sec.~7=20 Sek.;30 sec.~7=30 Sek.;1 min.~7=1 Min.;2 min.~7=2 Min.;5 min.~7=5 Min.;10 min.~7=10 Min.;20 min.~7=20 Min.;30 min.~7=30 Min.;60 min.~7=60 Min."},
    {2001, 500, 1024, ParameterKind::kText,
     "2001;Unit     ~7=Einheit~19=Eenheid;s"},
    {2201, 600, 1024, ParameterKind::kText,
     "2201;Unit     ~7=Einheit~19=Eenheid;s"},
};
// clang-format on

}  // namespace

const CardParameterModel& Tx2bParameterModel() {
  static const CardParameterModel model(kTx2bGroups, kTx2bParameters, tx2b::kBeginBatch,
                                        tx2b::kEndBatch);
  return model;
}

const CardParameterModel& Tx4vParameterModel() {
  static const CardParameterModel model(kTx4vGroups, kTx4vParameters, rvc::kBeginBatch,
                                        rvc::kEndBatch);
  return model;
}

}  // namespace mv
