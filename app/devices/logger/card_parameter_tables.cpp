/*
 * Holds the static parameter tables of the bridge-amplifier and analog-input channels and joins
 * each with its control's batch calls in one shared model. A row ties an id to a control property,
 * and its description starts with that same id, so the two must be kept equal. Row order is the
 * order in which the model lists descriptions and returns values. Ids are unique within a table
 * but not across both: 2100 is property 29 in the first and 1013 in the second. An id therefore
 * has meaning only with its own model, and a model only with a control of its own class.
 */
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
     "100;Bridge Supply~7=Speisesp. (V)~19=Brugspanning~12=Alim. pont (V);F;0.5;5"},
    {200, 100, 3, ParameterKind::kCode,
     "200;Signal Mode~7=Signalmodus~19=Signaalmode~12=Mode du signal;I;0;1;Normal~19=Normaal;Capacitive~7=Kapazitiv~19=Kapacitief~12=Capacitif"},
    {300, 100, 2, ParameterKind::kCode,
     "300;Polarity   ~7=Polarität   ~19=Polariteit   ~12=Polarité   ;I;0;1;Normal~19=Normaal;Inverted~7=Invertiert~19=Geïnverteerd~12=Inversée"},
    {400, 100, 4, ParameterKind::kNumber,
     "400;Bridge Load~7=Brückenimp.~19=Brugimp.~12=Impéd. pont;F;-1e30;1e30"},
    {500, 100, 27, ParameterKind::kCode,
     "500;Presentation~7=Darstellung~19=Presentatie~12=Présentation;I;0;3;Default~7=Standard~19=Standaard~12=Par défaut;Output in V~7=Ausgang in V~19=Versterk.Vo~12=Sortie en V;Signal in V/V~19=Versterker~12=Signal en V/V;Phys. Unit~7=Phys. Einheit~19=Fys. eenheid~12=Unité phys."},
    {600, 100, 24, ParameterKind::kCode,
     "600;Bridge~7=Brücke~19=Brug~12=Pont;I;0;2;Full~7=Voll~19=Vol~12=Complet;Half~7=Halb~19=Half~12=Demi;Quarter~7=Viertel~19=Kwart~12=Quart"},
    {700, 100, 25, ParameterKind::kCode,
     "700;1/4 Comp.~7=1/4 Komp.~19=1/4 Aanv.~12=Compl. 1/4;I;0;1;120E;350E"},
    {800, 200, 12, ParameterKind::kNumber,
     "800;Sensor Range~7=Sensormessbereich~19=Sensor bereik~12=Étendue capteur;F;-1e30;1e30"},
    {900, 200, 19, ParameterKind::kCode,
     "900;Unit     ~7=Einheit~19=Eenheid~12=Unité;I;0;22;%;bar;°C;g;g/mm²;G;Hz;inch;K;lbs;m;m/m;m/s;m/s²;N;Nm;N/mm²;Pa;ppm;psi;t;V;V/V"},
    {1000, 200, 13, ParameterKind::kNumber,
     "1000;Sensor V/V~7=Aufnehmer V/V~19=Opnemer V/V~12=Capteur V/V;F;-1e30;1e30"},
    {1100, 300, 15, ParameterKind::kNumber,
     "1100;K-Factor~7=k-Faktor~19=K-factor~12=Facteur k;F;0;1e30"},
    {1200, 300, 16, ParameterKind::kNumber,
     "1200;Bridge Factor~7=Brückenfaktor~19=Brugfactor~12=Facteur de pont;F;0;1e30"},
    {1300, 300, 17, ParameterKind::kCode,
     "1300;Use E-Modulus~7=Mit E-Modul~19=Met E-Modulus~12=Avec module E;I;0;1;NO~7=Nein~19=Nee~12=Non;YES~7=Ja~19=Ja~12=Oui"},
    {1400, 300, 14, ParameterKind::kNumber,
     "1400;E-Modulus~7=E-Modul~19=E-modulus~12=Module E;F;0;1e30"},
    {1500, 400, 10, ParameterKind::kCode,
     "1500;Range Of    ~7=Eingabe über~19=Bereik van~12=Saisie par;I;0;2;Signal V/V~19=Versterker;Sensor~12=Capteur;Strain~7=Dehnung~19=Rekstroken~12=Déformation"},
    {1600, 400, 9, ParameterKind::kNumber,
     "1600;Range       ~7=Messbereich~19=Meetbereik~12=Étendue;F;-1e30;1e30"},
    {1700, 400, 8, ParameterKind::kNumber,
     "1700;Amplif. VOut~7=Am Ausgang (V)~19=Versterker Vo~12=Sortie ampli (V);F;-1e30;1e30"},
    {1800, 500, 7, ParameterKind::kCode,
     "1800;Use Balance~7=Abgleichwert~19=Balanswaarde~12=Équilibrage;I;0;1;NO~7=Aus~19=Uit~12=Inactif;YES~7=Aktiv~19=Actief~12=Actif"},
    {1900, 500, 35, ParameterKind::kNumber,
     "1900;R-Balance~7=R-Abgleich~19=R-Balans~12=Équilibrage R;F;-1e30;1e30"},
    {2000, 500, 36, ParameterKind::kNumber,
     "2000;C-Balance~7=C-Abgleich~19=C-Balans~12=Équilibrage C;F;-1e30;1e30"},
    {2100, 600, 29, ParameterKind::kNumber,
     "2100;Trip Level~7=Trip Grenzwert~19=Trip niveau~12=Niveau du seuil;F;-1e30;1e30"},
    {2200, 600, 30, ParameterKind::kNumber,
     "2200;Trip Hysteresis~7=Trip Hysterese~19=Trip hysterese~12=Hystérésis du seuil;F;-1e30;1e30"},
    {2300, 600, 31, ParameterKind::kCode,
     "2300;Trip Control~7=Trip Überwachung~19=Trip instelling~12=Surveillance du seuil;I;0;2;Inactive~7=Nicht Aktiv~19=Niet actief~12=Désactivée;High Signal~7=Überschreitung~19=Hoog signaal~12=Seuil haut;Low Signal~7=Unterschreitung~19=Laag signaal~12=Seuil bas"},
    {2301, 600, 1007, ParameterKind::kCode,
     "2301;Trip Activation Period~7=Trip Aktivierungszeitraum~19=Trip activeringsperiode~12=Temporisation du seuil;I;0;16;Unused~7=Ungenutzt~19=Ongebruikt~12=Inutilisée;100 msec.~7=100 mSek.~12=100 ms;200 msec.~7=200 mSek.~12=200 ms;500 msec.~7=500 mSek.~12=500 ms;1 sec.~7=1 Sek.~12=1 s;2 sec.~7=2 Sek.~12=2 s;5 sec.~7=5 Sek.~12=5 s;10 sec.~7=10 Sek.~12=10 s;20 sec.~7=20 Sek.~12=20 s;30 sec.~7=30 Sek.~12=30 s;1 min.~7=1 Min.~12=1 min;2 min.~7=2 Min.~12=2 min;5 min.~7=5 Min.~12=5 min;10 min.~7=10 Min.~12=10 min;20 min.~7=20 Min.~12=20 min;30 min.~7=30 Min.~12=30 min;60 min.~7=60 Min.~12=60 min"},
    {1401, 300, 0, ParameterKind::kFixedText,
     "1401;Unit     ~7=Einheit~19=Eenheid~12=Unité;s", "N/mm²"},
    {1601, 400, 11, ParameterKind::kText,
     "1601;Unit     ~7=Einheit~19=Eenheid~12=Unité;s"},
    {2001, 500, 11, ParameterKind::kText,
     "2001;Unit     ~7=Einheit~19=Eenheid~12=Unité;s"},
    {2201, 600, 11, ParameterKind::kText,
     "2201;Unit     ~7=Einheit~19=Eenheid~12=Unité;s"},
};

constexpr int32_t kTx4vGroups[] = {100, 500, 600};

// "Use Balance" and "Balance" edit the card's tare; 2001 and 2201 show its
// unit.
constexpr CardParameter kTx4vParameters[] = {
    {101, 100, 1026, ParameterKind::kCode,
     "101;Excitation~7=Speisung~19=Excitatie~12=Alimentation;I;0;1;5 V;1 mA"},
    {104, 100, 1019, ParameterKind::kCode,
     "104;Input Type~7=Eingangstyp~19=Soort ingang~12=Type d'entrée;I;0;4;DCV;Current~7=Strom~19=Stroom~12=Courant;Resistance~7=Widerstand~19=Weerstand~12=Résistance;Thermocouple~7=Thermoelement~19=Thermokoppel;Pt-100"},
    {2020, 500, 1012, ParameterKind::kCode,
     "2020;Use Balance~7=Abgleichwert~19=Balanswaarde~12=Équilibrage;I;0;1;NO~7=Aus~19=Uit~12=Inactif;YES~7=Aktiv~19=Actief~12=Actif"},
    {2030, 500, 1018, ParameterKind::kNumber,
     "2030;Balance~7=Abgleich~19=Balans~12=Valeur d'équilibrage;F;-1e30;1e30"},
    {2100, 600, 1013, ParameterKind::kNumber,
     "2100;Trip Level~7=Trip Grenzwert~19=Trip niveau~12=Niveau du seuil;F;-1e30;1e30"},
    {2200, 600, 1014, ParameterKind::kNumber,
     "2200;Trip Hysteresis~7=Trip Hysterese~19=Trip hysterese~12=Hystérésis du seuil;F;-1e30;1e30"},
    {2300, 600, 1015, ParameterKind::kCode,
     "2300;Trip Control~7=Trip Überwachung~19=Trip instelling~12=Surveillance du seuil;I;0;2;Inactive~7=Nicht Aktiv~19=Niet actief~12=Désactivée;High Signal~7=Überschreitung~19=Hoog signaal~12=Seuil haut;Low Signal~7=Unterschreitung~19=Laag signaal~12=Seuil bas"},
    {2301, 600, 1036, ParameterKind::kCode,
     "2301;Trip Activation Period~7=Trip Aktivierungszeitraum~19=Trip activeringsperiode~12=Temporisation du seuil;I;0;16;Unused~7=Ungenutzt~19=Ongebruikt~12=Inutilisée;100 msec.~7=100 mSek.~12=100 ms;200 msec.~7=200 mSek.~12=200 ms;500 msec.~7=500 mSek.~12=500 ms;1 sec.~7=1 Sek.~12=1 s;2 sec.~7=2 Sek.~12=2 s;5 sec.~7=5 Sek.~12=5 s;10 sec.~7=10 Sek.~12=10 s;20 sec.~7=20 Sek.~12=20 s;30 sec.~7=30 Sek.~12=30 s;1 min.~7=1 Min.~12=1 min;2 min.~7=2 Min.~12=2 min;5 min.~7=5 Min.~12=5 min;10 min.~7=10 Min.~12=10 min;20 min.~7=20 Min.~12=20 min;30 min.~7=30 Min.~12=30 min;60 min.~7=60 Min.~12=60 min"},
    {2001, 500, 1024, ParameterKind::kText,
     "2001;Unit     ~7=Einheit~19=Eenheid~12=Unité;s"},
    {2201, 600, 1024, ParameterKind::kText,
     "2201;Unit     ~7=Einheit~19=Eenheid~12=Unité;s"},
};
// clang-format on

}  // namespace

// Several rows can show one property: 1601, 2001 and 2201 all read property 11, so a new range
// unit appears in the range, balance and trip groups alike. Row 1401 reads no property and gives
// its fixed text. These unit rows stand last in the table, away from the rows they belong to, so a
// row's group field and not its position tells where it is shown.
const CardParameterModel& Tx2bParameterModel() {
  // Built on the first call and kept until the program ends; the language makes this
  // initialization thread-safe. The model holds spans and no copies, so the tables must have
  // static storage too. With a table local to the function, later calls would read dead memory.
  static const CardParameterModel model(kTx2bGroups, kTx2bParameters, tx2b::kBeginBatch,
                                        tx2b::kEndBatch);
  return model;
}

// The trip rows 2100, 2200, 2300 and 2301 have the same ids, captions and choices as in the bridge
// table but use properties 1013, 1014, 1015 and 1036. A change to their wording or choices has to
// be made in both tables to keep the two card kinds alike.
const CardParameterModel& Tx4vParameterModel() {
  // The batch ids must belong to the same control as the property numbers in the rows, because
  // SetParameters sends them around every write of two or more positions. The ids of the bridge
  // control could mean something else on this one.
  static const CardParameterModel model(kTx4vGroups, kTx4vParameters, rvc::kBeginBatch,
                                        rvc::kEndBatch);
  return model;
}

}  // namespace mv
