/*
 * Builds the lists and texts of a channel's settings from constant tables and from values passed
 * in, without calling the control. The description strings are assembled once and serve twice:
 * handed out whole, and as the table in which Tr5120ListText finds the caption of a value. The
 * range list is computed from input type, excitation and sensor factors, with TrimRangeValue and
 * Fixed shaping the numbers. Input-type codes tie the parts together: the codes in the description
 * are the cases of the range list and of the unit text, so a new type must be considered in all
 * three.
 */
#include "app/devices/measuring_system/tr5120_parameters.h"

#include <cmath>
#include <cstdio>

#include "common/description_text.h"

namespace mv {
namespace {

// The input-type description, kept as three texts the channel joins.
constexpr char kInputTypeHead[] =
    "102;Input Type        ~7=Eingangstyp         ~19=Soort ingang        ~12=Type d'entrée;"
    "C;0;19;"
    "0;None~7=Keine~19=Geen~12=Aucun;"
    "1;DC~7=Gleichspannung~12=Tension continue;"
    "2;Current~7=Strom~19=Stroom~12=Courant;"
    "3;Potentiometric~7=Potentiometer~19=Potmeter~12=Potentiomètre;4;Pt-100;"
    "5;Strain 1/1 bridge~7=DMS-Vollbrücke~19=Rek 1/1 brug~12=Jauge pont complet;"
    "6;Strain 1/2 bridge~7=DMS-Halbbrücke~19=Rek 1/2 brug~12=Jauge demi-pont;"
    "7;Strain 1/4 br. 120 Ohms~7=DMS-Viertelbr. 120 Ohm~19=Rek 1/4 brug 120 Ohm"
    "~12=Jauge 1/4 pont 120 Ohms;"
    "8;Strain 1/4 br. 350 Ohms~7=DMS-Viertelbr. 350 Ohm~19=Rek 1/4 brug 350 Ohm"
    "~12=Jauge 1/4 pont 350 Ohms;"
    "9;Strain 1/4 br. 1000 Ohms~7=DMS-Viertelbr. 1000 Ohm~19=Rek 1/4 brug 1000 Ohm"
    "~12=Jauge 1/4 pont 1000 Ohms;";
// The three parts are joined without a separator, so this one and the head must end in ";" while
// the tail must not.
constexpr char kInputTypeThermocouples[] =
    "10;TC Type B~7=TE Typ B~19=TK Type B~12=TC type B;"
    "11;TC Type E~7=TE Typ E~19=TK Type E~12=TC type E;"
    "12;TC Type J~7=TE Typ J~19=TK Type J~12=TC type J;"
    "13;TC Type K~7=TE Typ K~19=TK Type K~12=TC type K;"
    "14;TC Type N~7=TE Typ N~19=TK Type N~12=TC type N;"
    "15;TC Type R~7=TE Typ R~19=TK Type R~12=TC type R;"
    "16;TC Type S~7=TE Typ S~19=TK Type S~12=TC type S;"
    "17;TC Type T~7=TE Typ T~19=TK Type T~12=TC type T;";
// The codes jump from 19 to 37 and 50, so in this "C" description each caption has its code in
// front of it. The "I" descriptions below list captions alone and find them by position.
constexpr char kInputTypeTail[] =
    "18;Strain 1/1 bridge~7=DMS-Vollbrücke~19=Rek 1/1 brug~12=Jauge pont complet;"
    "19;Resistance~7=Widerstand~19=Weerstand~12=Résistance;"
    "37;Transducer (1/1 bridge)~7=Aufnehmer (Vollbrücke)~19=Opnemer (1/1 brug)"
    "~12=Capteur (pont complet);"
    "38;Transducer (1/2 bridge)~7=Aufnehmer (Halbbrücke)~19=Opnemer (1/2 brug)"
    "~12=Capteur (demi-pont);"
    "50;Transducer (1/1 bridge)~7=Aufnehmer (Vollbrücke)~19=Opnemer (1/1 brug)"
    "~12=Capteur (pont complet)";

// The order must be that of Tr5120ParameterIds after its first entry. In an "I" text the captions
// follow minimum and maximum without gaps: excitation runs from 0 to 20, and code 10 is "5.0 V".
constexpr const char* kOtherDescriptions[] = {
    "400;Bridge Load~7=Brückenimp.~19=Brugimp.~12=Impéd. pont;F;-1e30;1e30",
    ("710;Excitation~7=Speisespannung~19=Excitatie~12=Alimentation;I;0;20;"
     "None~7=Keine~19=Geen~12=Aucune;0.5 V;1.0 V;"
     "1.5 V;2.0 V;2.5 V;3.0 V;3.5 V;4.0 V;4.5 V;5.0 V;5.5 V;6.0 V;6.5 V;7.0 V;7.5 V;8.0 V;"
     "8.5 V;9.0 V;9.5 V;10.0 V"),
    ("1060;Meas.method~7=Messungstyp~19=Metingtype~12=Méthode de mesure;I;0;2;"
     "Average~7=Mittelwert~19=Gemiddelde~12=Moyenne;Maximum;Minimum"),
    "1062;Dead band~7=Toleranzband~19=Dode band~12=Bande morte;F;-1e30;1e30",
    "1100;K-Factor~7=k-Faktor~19=K-factor~12=Facteur k;F;0;1e30",
    "1200;Bridge Factor~7=Brückenfaktor~19=Brugfactor~12=Facteur de pont;F;0;1e30",
    "1610;Range~7=Messbereich~19=Meetbereik~12=Étendue;M",
    ("1800;Use Balance~7=Abgleichwert~19=Balanswaarde~12=Équilibrage;I;0;1;"
     "NO~7=Aus~19=Uit~12=Inactif;YES~7=Aktiv~19=Actief~12=Actif"),
    "1901;Balance~7=Abgleich~19=Balans~12=Valeur d'équilibrage;F;-1e30;1e30",
    "2001;Unit     ~7=Einheit~19=Eenheid~12=Unité;s",
    ("2020;Use Tare~7=Tarawert~19=Tarrawaarde~12=Tarage;I;0;1;"
     "NO~7=Aus~19=Uit~12=Inactif;YES~7=Aktiv~19=Actief~12=Actif"),
    "2030;Tare    ~7=Tara    ~19=Tarra   ~12=Valeur de tare;F;-1e30;1e30",
    "2031;Unit     ~7=Einheit~19=Eenheid~12=Unité;s",
};

// `value` rounded to `decimals` places, with `decimal` as separator.
std::string Fixed(double value, int decimals, std::string_view decimal) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", decimals, value);
  std::string out = text;
  // A small negative value such as -0.3 prints as "-0" with no decimals.
  if (out == "-0") out = "0";
  const size_t point = out.find('.');
  // With one decimal and "," as separator, 2.5 becomes "2,5"; text without decimals has no point
  // to replace.
  if (point != std::string::npos) out.replace(point, 1, decimal);
  return out;
}

// The limits come in °C and are converted to the unit shown. For -200 and 590, code 7 gives "-328
// - 1094 °F" and code 6 gives "73 - 863 K".
ListItem Temperature(int16_t value, float low, float high, int16_t units) {
  std::string unit = " °C";
  if (units == 7) {
    low = low * 9 / 5 + 32;
    high = high * 9 / 5 + 32;
    unit = " °F";
  } else if (units == 6) {
    low = low + 273.15f;
    high = high + 273.15f;
    unit = " K";
  }
  return {value, Fixed(low, 0, ".") + " - " + Fixed(high, 0, ".") + unit};
}

std::vector<ListItem> VoltageRanges() {
  return {{0, "+/-10 V"}, {1, "+/-1000 mV"}, {2, "+/-100 mV"}, {3, "+/-10 mV"}};
}

// Same codes and texts as in VoltageRanges, without the 10 V range of code 0.
std::vector<ListItem> BridgeRangesWithoutSensor() {
  return {{1, "+/-1000 mV"}, {2, "+/-100 mV"}, {3, "+/-10 mV"}};
}

}  // namespace

std::vector<int32_t> Tr5120ParameterGroups() { return {100, 250, 300, 400, 500}; }

const std::vector<std::string>& Tr5120ParameterDescriptions() {
  // Runs on the first call alone; the returned reference stays valid until the program ends.
  static const std::vector<std::string> descriptions = [] {
    std::vector<std::string> out{std::string(kInputTypeHead) + kInputTypeThermocouples +
                                 kInputTypeTail};
    for (const char* d : kOtherDescriptions) out.emplace_back(d);
    return out;
  }();
  return descriptions;
}

// Entry i names description i: index 2 is kParamExcitation, and its text starts with "710".
std::vector<int32_t> Tr5120ParameterIds() {
  return {kParamInputType, kParamBridgeLoad,   kParamExcitation, kParamMethod,
          kParamDeadBand,  kParamKFactor,      kParamBridgeFactor, kParamRange,
          kParamUseBalance, kParamBalance,     kParamInputUnit,  kParamUseTare,
          kParamTare,      kParamTareUnit};
}

float TrimRangeValue(float y) {
  const float w = y * 0.95f;
  double step = 100000;
  // The limits are tested against the reduced value. For y = 3200, w is 3040, which takes step
  // 1000 and gives 3000; y = 1000 becomes 950 and then 900.
  if (w < 3) {
    step = 0.1;
  } else if (w < 30) {
    step = 1;
  } else if (w < 300) {
    step = 10;
  } else if (w < 3000) {
    step = 100;
  } else if (w < 30000) {
    step = 1000;
  } else if (w < 300000) {
    step = 10000;
  }
  // The tolerance keeps a single just below a step (1.9f is 1.8999999)
  // from being cut a whole step down.
  return static_cast<float>(std::trunc(static_cast<double>(w) / step + 1e-6) * step);
}

std::vector<ListItem> Tr5120RangeList(const Tr5120RangeInputs& in, std::string_view decimal) {
  switch (in.meas_type) {
    case 2: return {{1, "+/- 50 mA"}};
    case 3: return {{0, "0-100 %"}};
    // Pt-100 has range code 1, the thermocouples code 2.
    case 4: return {Temperature(1, -200, 590, in.units)};
    case 10: return {Temperature(2, 250, 1820, in.units)};
    case 11: return {Temperature(2, -200, 1000, in.units)};
    case 12: return {Temperature(2, -200, 1200, in.units)};
    case 13: return {Temperature(2, -200, 1370, in.units)};
    case 14: return {Temperature(2, -200, 1300, in.units)};
    case 15:
    case 16: return {Temperature(2, -50, 1760, in.units)};
    case 17: return {Temperature(2, -200, 400, in.units)};
    case 5: case 6: case 7: case 8: case 9: {
      // Both factors and the excitation are divisors below. Written as !(x > 0), the test also
      // catches a NaN; any unusable value falls back to plain voltage ranges.
      if (in.excitation < 1 || !(in.k_factor > 0) || !(in.bridge_factor > 0)) {
        return BridgeRangesWithoutSensor();
      }
      std::vector<ListItem> out;
      // Full scale in volts of range codes 1 to 3: 1000, 100 and 10 mV.
      const double spans[] = {1, 0.1, 0.01};
      for (int16_t i = 0; i < 3; ++i) {
        // r is signal over supply voltage. Excitation 10 (5 V), k-factor 2 and bridge factor 1
        // give r = 0.2, x = 571429 and y = 285714 for the first range, shown as 270000 µm/m. The
        // next two give 30000 and 3000; the 2r + 1 term keeps them from being exact tenths before
        // trimming.
        const float r = static_cast<float>(spans[i] / (in.excitation / 2.0));
        const double x = 4e6 * r / (2.0 * r + 1);
        const float y = static_cast<float>(x / (static_cast<double>(in.k_factor) * in.bridge_factor));
        out.push_back({static_cast<int16_t>(i + 1),
                       "+/-" + Fixed(TrimRangeValue(y), 0, decimal) + " µm/m"});
      }
      return out;
    }
    case 37:
    case 38:
      if (in.excitation < 1) return BridgeRangesWithoutSensor();
      // The voltage is half the code, so 1000 mV over code / 2 is 2000 / code: code 10 gives 200,
      // 20 and 2.0 mV/V. The last range keeps a decimal because code 15 gives 1.3.
      return {{1, "+/-" + Fixed(2000.0 / in.excitation, 0, decimal) + " mV/V"},
              {2, "+/-" + Fixed(200.0 / in.excitation, 0, decimal) + " mV/V"},
              {3, "+/-" + Fixed(20.0 / in.excitation, 1, decimal) + " mV/V"}};
    default:
      return VoltageRanges();
  }
}

// Finds the description by its leading number and then the caption by position. Method 1060 with
// value 1 has minimum 0, so field 6, "Maximum", is the one.
std::string Tr5120ListText(int32_t id, int32_t value, int32_t language_id) {
  for (const std::string& description : Tr5120ParameterDescriptions()) {
    std::vector<std::string_view> fields;
    DescriptionFields reader(description);
    while (reader.HasMore()) fields.push_back(reader.Next());
    int32_t first = 0;
    if (fields.empty() || std::sscanf(std::string(fields[0]).c_str(), "%d", &first) != 1 ||
        first != id) {
      continue;
    }
    // Descriptions of other kinds, the input type among them, have no captions by position and
    // give "?".
    if (fields.size() < 5 || fields[2] != "I") return "?";
    int32_t minimum = 0;
    if (std::sscanf(std::string(fields[3]).c_str(), "%d", &minimum) != 1) return "?";
    // Computed in 64 bits, so an extreme value cannot overflow before the range check.
    const int64_t position = static_cast<int64_t>(value) - minimum + 5;
    if (position < 5 || position >= static_cast<int64_t>(fields.size())) return "?";
    std::string text;
    if (!LocalizedCaption(fields[static_cast<size_t>(position)], language_id, &text)) return "?";
    return text;
  }
  return "?";
}

std::string Tr5120InputUnitText(int16_t meas_type, const std::string& units_text,
                                const std::string& ohms) {
  switch (meas_type) {
    case 1: return "V";
    case 2: return "A";
    case 3: return "%";
    case 19: return ohms;
    case 20: case 21: case 37: case 38: return "V/V";
    default:
      // Codes 4 to 17 cover Pt-100, the strain bridges and the thermocouples; what is left, such
      // as 0, 18 and 50, has no unit.
      return meas_type >= 4 && meas_type <= 17 ? units_text : "";
  }
}

}  // namespace mv
