// The asynchronous exchange: the request is sent on the caller's thread, and a
// receive thread reports every receive step to the caller.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "Common/Log/VstLog.h"
#include "Common/TelegramMake/TelegramFrame.h"
#include "Common/TelegramMake/TelegramMask.h"
#include "Common/TelegramMake/TelegramTables.h"
#include "TradeMain.h"

namespace vst {
namespace {

// Every receive-step log line uses this name, including those written from AsyncFrame and
// ReceiveMore.
constexpr const char* kParser = "CTradeMain::SerialRcvThreadParser";

// Kinds of the closing log line of a receive step.
enum StepKind {
  // These values only appear as the last number of a step's closing "END Rcv Length" log line.
  kKindAck = 0,
  kKindTelegram = 2,
  kKindFailure = 3,
  kKindEnd = 4,
  kKindStatus = 5,
  kKindRefusal = 6
};

// Every step that ends the wait, fails or stores a status sleeps 50 ms before returning its
// result.
void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// Checks at most the first `first` bytes and stops at size; with first 3, only data[0..2] are
// examined.
bool AnyOfFirst(const char* data, std::size_t size, std::size_t first, char control) {
  for (std::size_t i = 0; i < size && i < first; ++i)
    if (data[i] == control) return true;
  return false;
}

}  // namespace

// Raises the wait to at least 45 seconds, so 30 becomes 45 and 60 stays 60. The filler value is
// prefixed with "99", the digit count of t in three digits, and t itself, placed before any filler
// already set: t 45 gives "9900245" and t 120 gives "99003120".
int CTradeMain::TCPTradeSendData(int keyType, int timeoutSeconds, port::ResultTarget window) {
  static const char* const kMethod = "CTradeMain::TCPTradeSendData";
  const int t = timeoutSeconds < kMinAsyncTimeout ? kMinAsyncTimeout : timeoutSeconds;
  m_nRcvTimeout = t;

  const CByteString key = CTelegramMake::KeyOf(keyType, field::kFiller1);
  char prefix[16];
  const int digits = std::snprintf(nullptr, 0, "%d", t);
  std::snprintf(prefix, sizeof prefix, "99%03d%d", digits, t);
  CByteString filler;
  {
    std::lock_guard lock(m_mapMutex);
    const auto it = m_mapSend.find(key);
    filler = CByteString(prefix) + (it == m_mapSend.end() ? CByteString() : it->second);
    m_mapSend[key] = filler;
  }
  VST_LOG(1, kMethod, "FILLER SETTING (%s)", MaskFieldForLog(key, filler).c_str());
  // Earlier reply maps and the status are emptied before the new request is sent.
  ClearReplies();

  // The request map keeps the new filler even when no connection is open.
  if (!Transport()) {
    VST_LOG(2, kMethod, "NOT OPEN");
    return kErrNotOpen;
  }
  VST_LOG(1, kMethod, "START");
  const int sent = MakeSendData(keyType);
  VST_LOG(1, kMethod, "Send [%d]", sent);
  if (sent < 0) return sent;
  // SerialRcvThreadParser refuses to read while m_lType is 0 or less.
  m_lType = 3;
  m_bRequestSent = 1;
  // A receive thread that is already running serves this request with the window and wait it
  // already has. Only a new thread gets `window` and a wait one second longer than t.
  if (!m_bThreadRun) {
    m_bThreadRun = 1;
    m_hWnd = window;
    m_nRcvTimeout = t + 1;
    try {
      StartThread();
    } catch (const std::system_error&) {
      VST_LOG(2, kMethod, "CREATE THREAD FAIL !!!");
      m_bThreadRun = 0;
      m_nRcvTimeout = t;
      return kErrThread;
    }
  }
  return sent;
}

void CTradeMain::StartThread() {
  // A thread that ended by itself is joined before the next one starts.
  StopReceiveThread();
  std::lock_guard lock(m_threadMutex);
  if (m_hThread.joinable()) m_hThread.detach();  // only the ending thread itself gets here
  m_threadDone = false;
  // Leftover bytes from an earlier thread must not be read as this exchange's reply, so the buffer
  // is cleared while no thread uses it.
  m_rcvBuffer.Clear();
  try {
    // m_threadDone is set as the thread's last act; StopReceiveThread polls it before joining.
    m_hThread = std::thread([this] {
      TCPRcvThreadParser();
      m_threadDone = true;
    });
  } catch (...) {
    m_threadDone = true;
    throw;
  }
}

// Runs one receive step per pass and delivers each result to the window captured at start. The
// three ending results first disconnect, then are delivered, and the loop stops. Other results are
// delivered and the loop reads again while m_bThreadRun stays set. Without a window, nothing is
// received.
int CTradeMain::TCPRcvThreadParser() {
  static const char* const kMethod = "CTradeMain::TCPRcvThreadParser";
  VST_LOG(1, kMethod, "THREAD START");
  const port::ResultTarget window = m_hWnd;
  if (window == nullptr) {
    m_bThreadRun = 0;
    return kErrNoWindow;
  }
  int result = 0;
  while (m_bThreadRun) {
    // Restored on each pass because SerialRcvThreadParser fails at once when the value is 0 or
    // less.
    m_lType = 3;
    result = SerialRcvThreadParser();
    VST_LOG(1, kMethod, "nRet (%d)", result);
    // Stopped from outside while receiving: the interrupted step is nobody's news.
    if (!m_bThreadRun) break;
    if (result == kStepEndedWithReply || result == kStepEndedIdle ||
        result == kStepEndedAfterRequest) {
      m_bThreadRun = 0;
      // Inside TCPDisconnect, StopReceiveThread returns at once because it is called from this
      // thread.
      TCPDisconnect();
      port::DeliverResult(window, port::kResultMessage, 1, result);
      break;
    }
    port::DeliverResult(window, port::kResultMessage, 1, result);
  }
  m_bThreadRun = 0;
  VST_LOG(1, kMethod, "THREAD EXIT");
  return result;
}

// `ended` marks a closing DLE. If a telegram was stored since the last ACK or DLE byte, the result
// is kStepEndedWithReply and the reply flag and index are reset. Otherwise the result only tells
// whether a request was sent; for example, a DLE after two stored telegrams gives 1000.
int CTradeMain::EndStep(bool ended) {
  Pause();
  if (ended && m_bDataRcv) {
    m_bDataRcv = 0;
    m_nRcvIdx = 0;
    return kStepEndedWithReply;
  }
  if (ended) m_nRcvIdx = 0;
  return m_bRequestSent ? kStepEndedAfterRequest : kStepEndedIdle;
}

// Only kErrNoSocket becomes kStepSocketGone; every other failure ends like an exchange without a
// reply.
int CTradeMain::FailStep(int received) {
  Pause();
  if (received == kErrNoSocket) return kStepSocketGone;
  return m_bRequestSent ? kStepEndedAfterRequest : kStepEndedIdle;
}

// Reads straight into the buffer's free end and counts the bytes only on success, so a failed read
// leaves the buffer unchanged.
int CTradeMain::ReceiveMore() {
  char* end = m_rcvBuffer.End();
  const int received = Receive(m_nRcvTimeout, end);
  if (received > 0) {
    const auto n = static_cast<std::size_t>(received);
    VST_LOG(1, kParser, "Recv Data [%s]", MaskTelegramForLog(std::string_view(end, n)).c_str());
    m_rcvBuffer.Added(n);
  }
  return received;
}

// Handles the frame that starts at `offset`. An EVT event or a 9998 frame updates the state map;
// any other complete frame is acknowledged and parsed into the next reply map. A frame whose
// stated length is not all present gets one more read; if it is still incomplete or malformed, the
// step fails and the buffer is emptied. On success, the frame and everything before it are
// consumed.
int CTradeMain::AsyncFrame(std::size_t offset, int& kind) {
  const char* frame = m_rcvBuffer.Data() + offset;
  std::size_t size = m_rcvBuffer.Size() - offset;
  // EVT events are not acknowledged; they are consumed up to and including their ETX.
  if (size >= 4 && std::memcmp(frame + 1, "EVT", 3) == 0) {
    const std::size_t length = StatusEventLength(frame, size);
    StoreStatus(frame, length);
    m_rcvBuffer.Consume(offset + length);
    Pause();
    kind = kKindStatus;
    return kStepStatus;
  }
  FrameStatus check = CheckReplyFrame(frame, size);
  // For example, a frame stating length 200 with 120 bytes present waits for more; if all 200
  // bytes are present it does not wait, and the check below judges it.
  const bool waiting = check.check == FrameCheck::kIncomplete &&
                       !(check.length > 0 && static_cast<std::size_t>(check.length) <= size);
  if (waiting) {
    // The rest of a split reply: one more read, joined to what is here.
    m_rcvBuffer.Consume(offset);
    const int received = ReceiveMore();
    if (received <= 0) {
      if (received != kErrNoSocket) VST_LOG(2, kParser, "NULL DATA [%d]", received);
      m_nExitCode = received;
      m_rcvBuffer.Clear();
      kind = kKindFailure;
      return FailStep(received);
    }
    frame = m_rcvBuffer.Data();
    size = m_rcvBuffer.Size();
    check = CheckReplyFrame(frame, size);
  }
  if (check.check != FrameCheck::kComplete) {
    VST_LOG(2, kParser, "NOT ETX");
    m_nExitCode = check.check == FrameCheck::kMalformed ? kErrWrongData : kErrIncomplete;
    m_rcvBuffer.Clear();
    kind = kKindFailure;
    return FailStep(0);
  }
  const auto length = static_cast<std::size_t>(check.length);
  VST_LOG(1, kParser, "[PTRM->MODULE] RCV DATA [%d]", check.length);
  // A frame is acknowledged only once it is complete, and before it is parsed.
  SendControl(kAck);
  VST_LOG(1, kParser, "[PTRM->MODULE] DATA SEND");
  int result = 0;
  // Frames whose service code (bytes 5 to 8) is 9998 are stored as a status, like EVT events.
  if (std::memcmp(frame + 5, "9998", 4) == 0) {
    StoreStatus(frame, length);
    Pause();
    kind = kKindStatus;
    result = kStepStatus;
  } else {
    kind = kKindTelegram;
    m_bDataRcv = 1;
    const int index = m_nRcvIdx;
    VST_LOG(1, kParser, "m_nRcvIdx [%d]", index);
    if (index >= kRcvMaps) {
      // No room past the tenth telegram: acknowledged, not stored.
      VST_LOG(2, kParser, "RCV DATA DROPPED, NO ROOM [%s]",
              MaskTelegramForLog(std::string_view(frame, length)).c_str());
    } else {
      result = DataParser(index, frame, check.length);
      m_nRcvIdx = index + 1;
      // The exit code counts stored telegrams, for example 2 after the second reply.
      m_nExitCode = index + 1;
    }
  }
  // What followed the frame in the same read is the next step's chunk.
  m_rcvBuffer.Consume((frame - m_rcvBuffer.Data()) + length);
  return result;
}

// Handles one receive step. It uses leftover bytes if there are any, otherwise reads once, then
// classifies the chunk by its first bytes: an ACK among the first three, an exact three-byte NAK,
// an FF among the first three, a leading DLE, a leading STX, or anything else. Returns a kStep
// code, a parsed reply's layout number, or 0 for a step that leaves the loop reading.
int CTradeMain::SerialRcvThreadParser() {
  if (m_lType <= 0) {
    VST_LOG(2, kParser, "m_lType [%d]", m_lType.load());
    m_nExitCode = kErrNoRecvType;
    const int result = FailStep(0);
    VST_LOG(1, kParser, "END Rcv Length [%d] [%d] [%d]", 0, result, kKindFailure);
    return result;
  }
  // A zero or negative wait becomes 30 seconds.
  if (m_nRcvTimeout <= 0) m_nRcvTimeout = 30;
  // Bytes an earlier read left after a frame are handled before anything is read.
  const int received =
      m_rcvBuffer.Empty() ? ReceiveMore() : static_cast<int>(m_rcvBuffer.Size());
  int result = 0;
  int kind = kKindAck;
  // A failed read on a live socket still ends the exchange, whereas a gone socket returns
  // kStepSocketGone before the usual closing log line.
  if (received <= 0) {
    if (received != kErrNoSocket) VST_LOG(2, kParser, "NULL DATA [%d]", received);
    m_nExitCode = received;
    result = FailStep(received);
    if (result == kStepSocketGone) {
      VST_LOG(1, kParser, "END Rcv Length [%d] [%d]", result, kKindFailure);
      return result;
    }
    kind = kKindFailure;
  } else {
    const char* buffer = m_rcvBuffer.Data();
    const std::size_t size = m_rcvBuffer.Size();
    if (size >= 3 && AnyOfFirst(buffer, size, 3, kAck)) {
      VST_LOG(1, kParser, "[PTRM->MODULE] RCV ACK [%d]", received);
      bool lastWasDle = false;
      bool frameSeen = false;
      // Closing EOTs after the ACKs are the next step's chunk, as if they came apart:
      // that step ends the exchange without waiting for a read.
      std::size_t eotAt = size;
      // Scans until a frame or a closing EOT. ACK and DLE clear the reply flag, and an EOT right
      // after a DLE does not count as closing. An STX hands the rest of the buffer to AsyncFrame.
      for (std::size_t i = 0; i < size && !frameSeen && eotAt == size; ++i) {
        if (buffer[i] == kAck) {
          m_bDataRcv = 0;
          lastWasDle = false;
          VST_LOG(1, kParser, "[PTRM->MODULE] RCV ACK [%d]", received);
        } else if (buffer[i] == kDle) {
          m_bDataRcv = 0;
          lastWasDle = true;
          VST_LOG(1, kParser, "[PTRM->MODULE] ACK & DLE Rcv [%d]", received);
        } else if (buffer[i] == kFf) {
          VST_LOG(1, kParser, "[PTRM->MODULE] ACK & FF Rcv [%d]", received);
        } else if (buffer[i] == kStx) {
          VST_LOG(1, kParser, "[PTRM->MODULE] ACK & RESPONSE Rcv [%d]", received);
          result = AsyncFrame(i, kind);
          frameSeen = true;
        } else if (buffer[i] == kEot && !lastWasDle) {
          eotAt = i;
        }
      }
      // For example, ACK ACK ACK EOT EOT EOT keeps the EOTs for the next step, while ACK ACK ACK
      // DLE DLE DLE clears the buffer and ends the exchange.
      if (!frameSeen && eotAt < size) {
        m_rcvBuffer.Consume(eotAt);
      } else if (!frameSeen) {
        m_rcvBuffer.Clear();
        if (lastWasDle) {
          kind = kKindEnd;
          result = EndStep(true);
        }
      }
    } else if (size == 3 && AnyOfFirst(buffer, size, 3, kNak)) {
      m_rcvBuffer.Clear();
      VST_LOG(2, kParser, "[PTRM->MODULE] RCV NACK [%d]", received);
      SendControl(kEot);
      VST_LOG(1, kParser, "[PTRM->MODULE] DATA SEND");
      m_nExitCode = kErrRefused;
      kind = kKindRefusal;
      result = FailStep(0);
    } else if (AnyOfFirst(buffer, size, 3, kFf)) {
      const bool withDle = size > 3 && buffer[3] == kDle;
      m_rcvBuffer.Clear();
      m_nExitCode = kErrUserCancel;
      if (withDle) {
        VST_LOG(2, kParser, "[PTRM->MODULE] FF & DLE Rcv [%d]", received);
        kind = kKindEnd;
        result = EndStep(true);
      } else {
        VST_LOG(2, kParser, "[PTRM->MODULE] FF Rcv [%d]", received);
      }
    } else if (buffer[0] == kDle) {
      m_rcvBuffer.Clear();
      VST_LOG(1, kParser, "[PTRM->MODULE] DLE Rcv [%d]", received);
      kind = kKindEnd;
      result = EndStep(true);
    } else if (buffer[0] == kStx) {
      result = AsyncFrame(0, kind);
    } else {
      m_rcvBuffer.Clear();
      VST_LOG(2, kParser, "NOT STX");
      m_nExitCode = kErrWrongData;
      kind = kKindFailure;
      result = FailStep(0);
    }
  }
  VST_LOG(1, kParser, "END Rcv Length [%d] [%d] [%d]", received, result, kind);
  return result;
}

}  // namespace vst
