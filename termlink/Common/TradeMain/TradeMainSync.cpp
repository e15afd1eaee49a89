// The synchronous exchange: one request, then replies until the terminal program
// ends the exchange, a time-out, or an error.
#include <cstring>

#include "Common/Log/VstLog.h"
#include "Common/TelegramMake/TelegramFrame.h"
#include "Common/TelegramMake/TelegramMask.h"
#include "ReplyBuffer.h"
#include "TradeMain.h"

namespace vst {
namespace {

bool AnyOfFirstThree(const char* data, std::size_t size, char control) {
  return size >= 3 && (data[0] == control || data[1] == control || data[2] == control);
}

bool IsStatusEvent(const char* frame, std::size_t size) {
  return size >= 4 && std::memcmp(frame + 1, "EVT", 3) == 0;
}

}  // namespace

std::size_t StatusEventLength(const char* data, std::size_t size) {
  // The code sits in bytes 4 and 5, so an ETX before byte 6 is not the event's end.
  for (std::size_t i = 6; i < size; ++i)
    if (data[i] == kEtx) return i + 1;
  return size;
}

struct CTradeMain::LoopState {
  int count = 0;
  int status = -1;
  bool accepted = false;
  // The front of `buffer` is a partial frame waiting for the rest of its bytes.
  bool partial = false;
  CReplyBuffer buffer;
};

int CTradeMain::TCPTradeSndRcv(int keyType, const char* address, int port, int timeoutSeconds) {
  m_bThreadRun = 0;
  VST_LOG(1, "CTradeMain::TCPTradeSndRcv", "TRANSACTION START KeyType[%d]", keyType);
  ClearReplies();
  int result = TCPConnect(address, port, EffectiveTimeout(timeoutSeconds));
  VST_LOG(1, "CTradeMain::TCPTradeSndRcv", "return [%d]", result);
  if (result < 0) {
    TCPDisconnect();
    return result;
  }
  result = TradeTransaction(keyType, timeoutSeconds);
  VST_LOG(1, "CTradeMain::TCPTradeSndRcv", "TRANSACTION END [%d]", result);
  TCPDisconnect();
  return result;
}

CTradeMain::Next CTradeMain::HandleFrame(LoopState& s, std::size_t offset, bool afterAck,
                                         bool joined) {
  static const char* const kMethod = "CTradeMain::TradeTransaction";
  const char* frame = s.buffer.Data() + offset;
  const std::size_t size = s.buffer.Size() - offset;
  if (IsStatusEvent(frame, size)) {
    const std::size_t length = StatusEventLength(frame, size);
    s.status = 50;
    StoreStatus(frame, length);
    VST_LOG(1, kMethod, "EVT RCV DATA [%s]", StateGetData(kStateKey).c_str());
    s.buffer.Consume(offset + length);
    return Next::kReceive;
  }
  const FrameStatus check = CheckReplyFrame(frame, size);
  const std::string_view bytes(frame, size);
  if (check.check == FrameCheck::kMalformed) {
    VST_LOG(2, kMethod, "WRONG DATA !!!! (%s)", MaskTelegramForLog(bytes).c_str());
    s.status = kErrWrongData;
    return Next::kEnd;
  }
  s.status = check.length;
  if (check.check == FrameCheck::kComplete) {
    const int sent = SendControl(kAck);
    VST_LOG(1, kMethod, "ACK SEND DATA IDX <%d> nTransType [%s] Ret[%d]", s.count, "LAN", sent);
    const std::string_view telegram(frame, static_cast<std::size_t>(check.length));
    if (s.count < kRcvMaps) {
      DataParser(s.count, frame, check.length);
      VST_LOG(1, kMethod, "RCV DATA [%s]", MaskTelegramForLog(telegram).c_str());
      ++s.count;
    } else {
      // The receive maps hold ten telegrams; a further one is acknowledged only.
      VST_LOG(2, kMethod, "RCV DATA DROPPED, NO ROOM [%s]", MaskTelegramForLog(telegram).c_str());
    }
    s.accepted = true;
    // What came after the frame (the end mark, a further telegram) is the next chunk.
    s.buffer.Consume(offset + static_cast<std::size_t>(check.length));
    return Next::kReceive;
  }
  if (afterAck)
    VST_LOG(2, kMethod, "NOT ETX DATA !!!!");
  else
    VST_LOG(2, kMethod, "NOT ETX DATA [%d] (%s) !!!!", check.length,
            MaskTelegramForLog(bytes).c_str());
  s.status = kErrIncomplete;
  // All its bytes are here and ETX is not where the length says: no read can mend it.
  const bool hopeless = check.length > 0 && static_cast<std::size_t>(check.length) <= size;
  if (joined || hopeless) return Next::kEnd;
  s.buffer.Consume(offset);
  s.partial = true;
  return Next::kReceive;
}

int CTradeMain::TradeTransaction(int keyType, int timeoutSeconds) {
  static const char* const kMethod = "CTradeMain::TradeTransaction";
  const int sent = MakeSendData(keyType);
  VST_LOG(1, kMethod, "SEND DATA nTransType [%s] [%d] TIMEOUT[%d]", "LAN", sent, timeoutSeconds);
  if (sent < 0) {
    VST_LOG(2, kMethod, "SEND DATA ERROR !!!(%d)", sent);
    return sent;
  }
  auto s = std::make_unique<LoopState>();
  Next next = Next::kReceive;
  while (next == Next::kReceive) {
    // A chunk is what one read brought, or what a handled frame left behind.
    bool joined = false;
    if (s->buffer.Empty() || s->partial) {
      const int received = Receive(timeoutSeconds, s->buffer.End());
      if (received <= 0) {
        VST_LOG(2, kMethod, "TIMEOUT !!!! (%d)", received);
        s->status = kErrNoReply;
        break;
      }
      s->buffer.Added(static_cast<std::size_t>(received));
      joined = s->partial;
      s->partial = false;
    }
    const char* data = s->buffer.Data();
    const std::size_t size = s->buffer.Size();

    if (AnyOfFirstThree(data, size, kAck)) {
      // A frame, or the closing EOTs, after the ACKs: what is left from there on is the
      // next chunk, handled as if it had come in a read of its own.
      bool frameSeen = false;
      bool restKept = false;
      for (std::size_t i = 0; i < size && !frameSeen && !restKept; ++i) {
        switch (data[i]) {
          case kAck:
            s->status = 0;
            m_bDataRcv = 0;
            VST_LOG(1, kMethod, "[PTRM->MODULE] RCV ACK [%d]", static_cast<int>(size));
            break;
          case kDle:
            s->status = 4;
            m_bDataRcv = 0;
            VST_LOG(1, kMethod, "[PTRM->MODULE] ACK & DLE Rcv [%d]", static_cast<int>(size));
            break;
          case kFf:
            VST_LOG(1, kMethod, "[PTRM->MODULE] ACK & FF Rcv [%d]", static_cast<int>(size));
            break;
          case kStx:
            VST_LOG(1, kMethod, "[PTRM->MODULE] ACK & RESPONSE Rcv [%d]", static_cast<int>(size));
            next = HandleFrame(*s, i, true, joined);
            frameSeen = true;
            break;
          case kEot:
            s->buffer.Consume(i);
            restKept = true;
            break;
          default:
            break;
        }
      }
      if (!frameSeen && !restKept) s->buffer.Clear();
    } else if (AnyOfFirstThree(data, size, kNak)) {
      VST_LOG(2, kMethod, "NACK RCV DATA");
      const int eot = SendControl(kEot);
      VST_LOG(1, kMethod, "CANCEL SEND DATA nTransType [%s] [%d]", "LAN", eot);
      s->status = kErrRefused;
      next = Next::kEnd;
    } else if (AnyOfFirstThree(data, size, kFf)) {
      s->status = kErrUserCancel;
      if (size > 3 && data[3] == kDle) {
        VST_LOG(2, kMethod, "FF & DLE RCV DATA");
        next = Next::kEnd;
      } else {
        VST_LOG(2, kMethod, "USER CANCEL RCV DATA");
        s->buffer.Clear();
      }
    } else if (data[0] == kDle) {
      VST_LOG(1, kMethod, "DLE RCV DATA");
      next = Next::kEnd;
    } else if (data[0] == kStx) {
      next = HandleFrame(*s, 0, false, joined);
    } else {
      VST_LOG(2, kMethod, "WRONG DATA !!!!");
      s->status = kErrWrongData;
      next = Next::kEnd;
    }
  }
  return s->accepted ? s->count : s->status;
}

}  // namespace vst
