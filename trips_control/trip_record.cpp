/*
 * Tells whether a channel has trips, counting any nonzero type code, and gives the operator text
 * for types 1 to 4.
 */
#include "trips_control/trip_record.h"

namespace mv {

bool clsTrip::HasTrips() const {
  for (int32_t type : Typ) {
    if (type != 0) return true;
  }
  return false;
}

const char* TripOperatorText(int type) {
  switch (type) {
    case 1: return " > ";
    case 2: return " < ";
    case 3: return " >R ";
    case 4: return " <R ";
    default: return "";
  }
}

}  // namespace mv
