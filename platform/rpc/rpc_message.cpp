/*
 * Turns RPC messages into frame bytes and back. Encoding checks that a message can be carried,
 * writes its kind byte and that kind's fields, and takes the bytes back if the payload proves too
 * large. The result is either a bare payload, optionally with large arrays left outside it, or a
 * length word and payload appended behind earlier frames; posted events with ready-made argument
 * bytes take a shorter path of their own. Decoding reads the same fields in the same order, so
 * both switches must change together.
 */
#include "platform/rpc/rpc_message.h"

#include <algorithm>

#include "platform/byte_io.h"
#include "platform/rpc/rpc_argument_bytes.h"
#include "platform/rpc/rpc_value_codec.h"

namespace mv {
namespace {

// Why `m` cannot be carried, or S_OK; checked before any byte is written.
HRESULT CheckCarried(const RpcMessage& m, std::string* why) {
  const bool has_args = m.kind == RpcKind::kInvoke || m.kind == RpcKind::kEvent ||
                        m.kind == RpcKind::kPostedEvent;
  if (has_args && m.args.size() > kMaxRpcArguments) {
    *why = "A call carries at most " + std::to_string(kMaxRpcArguments) + " arguments";
    return E_INVALIDARG;
  }
  if (m.kind == RpcKind::kReply && m.outs.size() > kMaxRpcArguments) {
    *why = "A reply carries at most " + std::to_string(kMaxRpcArguments) + " values";
    return E_INVALIDARG;
  }
  // Nesting is checked here because the writer reports no error of its own: a value too deep has
  // to be refused before EncodePayload starts.
  bool fits = m.kind != RpcKind::kReply || NestingFits(VariantFraming::kTransport, m.result);
  for (const Argument& a : m.args) fits = fits && NestingFits(VariantFraming::kTransport, a.value);
  for (const OutValue& o : m.outs) fits = fits && NestingFits(VariantFraming::kTransport, o.value);
  if (!fits) {
    *why = "A value nests arrays more than " + std::to_string(kMaxValueNesting) +
           " levels deep";
    return E_INVALIDARG;
  }
  return S_OK;
}

// Writes the payload of `m`: its kind, then its fields.
void EncodePayload(const RpcMessage& m, ByteWriter* writer) {
  ByteWriter& out = *writer;
  out.U8(static_cast<uint8_t>(m.kind));
  // Fields that do not belong to the kind are left out even when set. An event ack, for example,
  // takes 9 bytes: 1 for the kind, 4 for the id and 4 for the HRESULT.
  switch (m.kind) {
    case RpcKind::kHello:
      out.U16(m.version);
      break;
    case RpcKind::kHelloReply:
      out.I32(m.hr);
      out.String(m.text);
      break;
    case RpcKind::kCreateObject:
      out.U32(m.id);
      out.String(m.text);
      break;
    case RpcKind::kInvoke:
      out.U32(m.id);
      out.U32(m.handle);
      out.I32(m.dispid);
      WriteArguments(m.args, &out);
      break;
    case RpcKind::kRelease:
      out.U32(m.id);
      out.U32(m.handle);
      break;
    case RpcKind::kAdvise:
      out.U32(m.id);
      out.U32(m.handle);
      out.U32(m.sink);
      break;
    case RpcKind::kUnadvise:
      out.U32(m.id);
      out.U32(m.handle);
      out.U32(m.sink);
      out.U32(m.cookie);
      break;
    case RpcKind::kReply:
      out.U32(m.id);
      out.I32(m.hr);
      out.String(m.text);
      EncodeVariant(m.result, &out);
      // The count goes first because the reader sizes its list from it; CheckCarried has already
      // held it to kMaxRpcArguments.
      out.U32(static_cast<uint32_t>(m.outs.size()));
      for (const OutValue& o : m.outs) {
        out.U32(o.index);
        EncodeVariant(o.value, &out);
      }
      break;
    case RpcKind::kEvent:
    case RpcKind::kPostedEvent:
      // AppendPostedEventFrame writes these same fields by hand, so a change of order or width
      // here must be made there too.
      out.U32(m.id);
      out.U32(m.sink);
      out.I32(m.dispid);
      WriteArguments(m.args, &out);
      break;
    case RpcKind::kEventAck:
      out.U32(m.id);
      out.I32(m.hr);
      break;
    case RpcKind::kShareArrays:
      out.U32(m.id);
      out.U32(m.bytes);
      break;
    case RpcKind::kSharedInvoke:
      break;  // written by PutSharedInvokeHead around an invoke's payload
  }
}

std::string TooLarge(size_t size, uint32_t max_bytes) {
  return "A message of " + std::to_string(size) + " bytes is larger than the " +
         std::to_string(max_bytes) + " the connection carries";
}

}  // namespace

HRESULT EncodeRpcMessage(const RpcMessage& m, uint32_t max_bytes, std::vector<uint8_t>* frame,
                         std::string* why) {
  // With null `pieces`, the arrays are all copied into the frame.
  return EncodeRpcMessage(m, max_bytes, frame, nullptr, why);
}

HRESULT EncodeRpcMessage(const RpcMessage& m, uint32_t max_bytes, std::vector<uint8_t>* frame,
                         std::vector<ByteWriter::Piece>* pieces, std::string* why) {
  frame->clear();
  if (pieces != nullptr) pieces->clear();
  std::string reason;
  if (const HRESULT hr = CheckCarried(m, &reason); FAILED(hr)) {
    if (why != nullptr) *why = std::move(reason);
    return hr;
  }
  // Written into the frame's own memory, so a caller that keeps its frame
  // buffer allocates nothing once it has grown.
  ByteWriter out(std::move(*frame), 0);
  if (pieces != nullptr) out.ReferToLarge(pieces, kMinReferredBytes);
  EncodePayload(m, &out);
  const size_t size = out.size();
  *frame = out.Take();
  // The size is known only once the payload is written, so a message over the limit is dropped
  // here, together with pieces that would still point into its arrays.
  if (size > max_bytes) {
    frame->clear();
    if (pieces != nullptr) pieces->clear();
    if (why != nullptr) *why = TooLarge(size, max_bytes);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT AppendRpcFrame(const RpcMessage& m, uint32_t max_bytes, std::vector<uint8_t>* frames,
                       std::string* why) {
  std::string reason;
  if (const HRESULT hr = CheckCarried(m, &reason); FAILED(hr)) {
    if (why != nullptr) *why = std::move(reason);
    return hr;
  }
  // Marks where this frame begins. With 100 bytes held already and a 9-byte ack, the vector ends
  // at 113 bytes, so the size is 113 - 100 - 4 = 9, and that is stored at offset 100. On failure
  // the vector is cut back to 100.
  const size_t start = frames->size();
  ByteWriter out(std::move(*frames), ByteWriter::Behind{});
  out.U32(0);  // the length word, set once the payload is written
  EncodePayload(m, &out);
  *frames = out.Take();
  const size_t size = frames->size() - start - sizeof(uint32_t);
  if (size > max_bytes) {
    frames->resize(start);
    if (why != nullptr) *why = TooLarge(size, max_bytes);
    return E_OUTOFMEMORY;
  }
  PutU32(frames->data() + start, static_cast<uint32_t>(size));
  return S_OK;
}

HRESULT AppendPostedEventFrame(uint32_t id, uint32_t sink, DispId dispid, const ArgumentBytes& args,
                               uint32_t max_bytes, std::vector<uint8_t>* frames,
                               std::string* why) {
  constexpr size_t kHeadBytes = 1 + 4 + 4 + 4;  // kind, id, sink, dispid
  const size_t size = kHeadBytes + args.size();
  // The size is known beforehand here, so the limit is tested before `frames` is touched and
  // nothing needs undoing.
  if (size > max_bytes) {
    if (why != nullptr) *why = TooLarge(size, max_bytes);
    return E_OUTOFMEMORY;
  }
  // Appended, not sized first: the bytes are written once, without
  // clearing them before.
  const size_t needed = frames->size() + sizeof(uint32_t) + size;
  // Reserving just `needed` could reallocate for each frame of a long batch, so capacity at least
  // doubles: with 1000 bytes of capacity and 1010 needed, 2000 are reserved. A frame larger than
  // that gets what it needs.
  if (needed > frames->capacity()) frames->reserve(std::max(needed, 2 * frames->capacity()));
  // 17 bytes: the length word at 0, the kind at 4, the id at 5, the sink at 9 and the dispid at
  // 13. The length word does not count itself, so 20 argument bytes give a length of 33.
  uint8_t head[sizeof(uint32_t) + kHeadBytes];
  PutU32(head, static_cast<uint32_t>(size));
  head[4] = static_cast<uint8_t>(RpcKind::kPostedEvent);
  PutU32(head + 5, id);
  PutU32(head + 9, sink);
  PutU32(head + 13, static_cast<uint32_t>(dispid));
  frames->insert(frames->end(), head, head + sizeof head);
  // The length word already counts args.size() bytes, so AppendTo must append exactly that many,
  // or the reader loses the start of the next frame.
  args.AppendTo(frames);
  return S_OK;
}

namespace {

bool DecodeFrom(ByteReader& in, RpcMessage* m) {
  uint8_t kind;
  if (!in.U8(&kind)) return false;
  // The arguments a message held before are read into again, so that their
  // arrays' memory serves the new ones (see ReadArguments).
  ArgumentList earlier = std::move(m->args);
  *m = RpcMessage{};
  // Any byte value may be cast, as the enum's underlying type is fixed; unknown kinds end in the
  // default case. So does kSharedInvoke, which has to be split before it comes here.
  m->kind = static_cast<RpcKind>(kind);
  bool ok = false;
  switch (m->kind) {
    case RpcKind::kHello:
      ok = in.U16(&m->version);
      break;
    case RpcKind::kHelloReply:
      ok = in.I32(&m->hr) && in.String(&m->text, kMaxRpcText);
      break;
    case RpcKind::kCreateObject:
      ok = in.U32(&m->id) && in.String(&m->text, kMaxRpcText);
      break;
    case RpcKind::kInvoke:
      // Only kinds that carry arguments take the old list back; decoding any other kind frees its
      // arrays when `earlier` goes out of scope.
      m->args = std::move(earlier);
      ok = in.U32(&m->id) && in.U32(&m->handle) && in.I32(&m->dispid) &&
           ReadArguments(&in, &m->args);
      break;
    case RpcKind::kRelease:
      ok = in.U32(&m->id) && in.U32(&m->handle);
      break;
    case RpcKind::kAdvise:
      ok = in.U32(&m->id) && in.U32(&m->handle) && in.U32(&m->sink);
      break;
    case RpcKind::kUnadvise:
      ok = in.U32(&m->id) && in.U32(&m->handle) && in.U32(&m->sink) && in.U32(&m->cookie);
      break;
    case RpcKind::kReply: {
      uint32_t count;
      // The && chain reads the fields in wire order and stops at the first failure. The count is
      // bounded before the resize, so a corrupt one such as 4000000000 allocates nothing.
      ok = in.U32(&m->id) && in.I32(&m->hr) && in.String(&m->text, kMaxRpcText) &&
           DecodeVariant(&in, &m->result) && in.U32(&count) && count <= kMaxRpcArguments;
      if (ok) m->outs.resize(count);
      for (uint32_t i = 0; ok && i < count; ++i) {
        // The reply does not say how many arguments the call had, so the index is held only to the
        // general limit, 0 to 255.
        ok = in.U32(&m->outs[i].index) && m->outs[i].index < kMaxRpcArguments &&
             DecodeVariant(&in, &m->outs[i].value);
      }
      break;
    }
    case RpcKind::kEvent:
    case RpcKind::kPostedEvent:
      m->args = std::move(earlier);
      ok = in.U32(&m->id) && in.U32(&m->sink) && in.I32(&m->dispid) &&
           ReadArguments(&in, &m->args);
      break;
    case RpcKind::kEventAck:
      ok = in.U32(&m->id) && in.I32(&m->hr);
      break;
    case RpcKind::kShareArrays:
      ok = in.U32(&m->id) && in.U32(&m->bytes);
      break;
    default:
      return false;
  }
  // Trailing bytes mean the peer and we disagree on the layout.
  return ok && in.AtEnd();
}

}  // namespace

bool DecodeRpcMessage(const uint8_t* data, size_t size, RpcMessage* m) {
  ByteReader in(data, size);
  return DecodeFrom(in, m);
}

bool DecodeRpcMessage(std::span<const uint8_t> payload, std::span<const ByteWriter::Piece> pieces,
                      RpcMessage* m) {
  // The reader takes bytes from the payload and the pieces alike, so DecodeFrom needs no case for
  // arrays that lie elsewhere.
  ByteReader in(payload, pieces);
  return DecodeFrom(in, m);
}

}  // namespace mv
