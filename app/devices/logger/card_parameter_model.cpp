/*
 * Moves values between the parameter grid and a card control by walking a static table.
 * GetParameterDescriptions and GetParameters both follow table order, so position i means the same
 * parameter in each result. SetParameters goes by id instead, through WriteOne and Find, so it
 * accepts a subset in any order. No value is kept here.
 */
#include "app/devices/logger/card_parameter_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/rounding.h"

namespace mv {

// A linear search in which the first match wins. The pointer leads into the table, not to a copy.
const CardParameter* CardParameterModel::Find(int32_t id) const {
  for (const CardParameter& p : parameters_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

int32_t CardParameterModel::GetGroupDescriptions(std::vector<int32_t>* ids) const {
  ids->assign(groups_.begin(), groups_.end());
  return static_cast<int32_t>(groups_.size());
}

int32_t CardParameterModel::GetParameterDescriptions(std::vector<std::string>* descriptions) const {
  descriptions->clear();
  for (const CardParameter& p : parameters_) descriptions->emplace_back(p.description);
  return static_cast<int32_t>(parameters_.size());
}

HRESULT CardParameterModel::GetParameters(ControlClient& control, std::vector<int32_t>* ids,
                                          std::vector<float>* values,
                                          std::vector<std::string>* texts, int32_t* count) const {
  const size_t n = parameters_.size();
  // All arrays get full length first, since each kind fills just one of values and texts.
  ids->assign(n, 0);
  values->assign(n, 0.0f);
  texts->assign(n, std::string());
  *count = static_cast<int32_t>(n);
  for (size_t i = 0; i < n; ++i) {
    const CardParameter& p = parameters_[i];
    (*ids)[i] = p.id;
    HRESULT hr = S_OK;
    switch (p.kind) {
      case ParameterKind::kNumber:
        hr = control.GetFloat(p.dispid, &(*values)[i]);
        break;
      case ParameterKind::kCode: {
        // Every 16-bit code fits a float exactly, so the grid gets it unrounded.
        int16_t code = 0;
        hr = control.GetInt16(p.dispid, &code);
        (*values)[i] = code;
        break;
      }
      case ParameterKind::kText:
        hr = control.GetText(p.dispid, &(*texts)[i]);
        break;
      case ParameterKind::kFixedText:
        (*texts)[i] = std::string(p.fixed_text);
        break;
    }
    // *count already holds the full number here, so the caller must check the result before using
    // the arrays.
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CardParameterModel::WriteOne(ControlClient& control, int32_t id, float value) const {
  const CardParameter* p = Find(id);
  // An unknown id counts as success, so it does not stop the rest of a list.
  if (p == nullptr) return S_OK;
  switch (p->kind) {
    case ParameterKind::kNumber:
      return control.Put(p->dispid, Variant(value));
    case ParameterKind::kCode: {
      // Ties go to the even number: 2.5 is written as 2 and 3.5 as 4.
      const double rounded = RoundHalfEven(value);
      // The negated test also catches NaN, for which both comparisons are false. Casting such a
      // value to 16 bits would be undefined.
      if (!(rounded >= std::numeric_limits<int16_t>::min() &&
            rounded <= std::numeric_limits<int16_t>::max())) {
        return DISP_E_OVERFLOW;
      }
      return control.Put(p->dispid, Variant(static_cast<int16_t>(rounded)));
    }
    case ParameterKind::kText:
    case ParameterKind::kFixedText:
      return S_OK;
  }
  return S_OK;
}

HRESULT CardParameterModel::SetParameters(ControlClient& control, int32_t count,
                                          std::span<const int32_t> ids,
                                          std::span<const float> values) const {
  // A negative count becomes 0 before the cast, which would otherwise make it huge. Count 5 with 3
  // ids and 4 values gives 3.
  const size_t n = std::min({static_cast<size_t>(std::max(count, 0)), ids.size(), values.size()});
  const bool batch = n >= 2;
  if (batch) {
    const HRESULT hr = control.Call(begin_batch_);
    // No batch was opened, so nothing is written and none is ended.
    if (FAILED(hr)) return hr;
  }
  HRESULT result = S_OK;
  for (size_t i = 0; i < n && SUCCEEDED(result); ++i) result = WriteOne(control, ids[i], values[i]);
  if (batch) {
    const HRESULT ended = control.Call(end_batch_);
    // The first write error takes precedence; the error of ending the batch shows only when all
    // writes succeeded.
    if (SUCCEEDED(result)) result = ended;
  }
  return result;
}

}  // namespace mv
