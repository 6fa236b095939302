/*
 * Defines the result code type, the codes used with it, the tests for success and failure, and the
 * functions that turn a code into text. The codes keep their standard COM values, whose top bit
 * marks failure. Stored in a signed 32-bit integer, that bit is the sign, so SUCCEEDED and FAILED
 * need only compare with zero.
 */
#ifndef MV_PLATFORM_HRESULT_H_
#define MV_PLATFORM_HRESULT_H_

#include <cstdint>
#include <string>

namespace mv {

// A COM-style result code: negative means failure.
using HRESULT = int32_t;

inline constexpr HRESULT S_OK = 0;
// A success code although it means "false": SUCCEEDED(S_FALSE) is true, so code that must tell the
// two apart has to compare with S_OK itself.
inline constexpr HRESULT S_FALSE = 1;
// The literal is unsigned because it exceeds the int32_t range; the cast keeps its bits and makes
// the value negative, as with E_FAIL below, 0x80004005, which becomes -2147467259.
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
// Codes of the form 0x8007xxxx carry a Win32 error number in their low 16 bits: 5 here, and 0x57,
// or 87, in E_INVALIDARG.
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000Bu);
inline constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
inline constexpr HRESULT RPC_E_SERVERFAULT = static_cast<HRESULT>(0x80010105u);
inline constexpr HRESULT RPC_E_DISCONNECTED = static_cast<HRESULT>(0x80010108u);
inline constexpr HRESULT CO_E_SERVER_EXEC_FAILURE = static_cast<HRESULT>(0x80080005u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// The system's text for `hr` ("The parameter is incorrect." for
// E_INVALIDARG); "Unknown error 0x…" for codes it does not know.
std::string HResultText(HRESULT hr);

// "0x80070057": the code as eight lower-case hexadecimal digits.
std::string HResultHex(HRESULT hr);

}  // namespace mv

#endif  // MV_PLATFORM_HRESULT_H_
