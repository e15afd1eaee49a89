/*
 * Implements the controller's shared plumbing: request and reply maps, the TCP connection and
 * receive-thread lifetime, building and sending a request, parsing a reply, and Base64 output.
 * Request values enter m_mapSend through MessageSetData or SetDataIndex. MakeReqTREnc copies that
 * map under the lock and builds a frame from the service code's layout, and MakeSendData sends it.
 * DataParser stores a parsed reply in one of the reply maps, and StoreStatus writes the status
 * into m_mapState. Any change of connection interrupts and joins the receive thread before the old
 * connection is closed.
 */
#include "TradeMain.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Common/Log/VstLog.h"
#include "Common/TelegramMake/TelegramFrame.h"
#include "Common/TelegramMake/TelegramMask.h"
#include "Common/TelegramMake/TelegramTables.h"

namespace vst {
namespace {

// Size of the local decode array in Base64Decode, which adds one byte to it; hex output then needs
// up to twice this many bytes from the caller.
constexpr std::size_t kDecodeBuffer = 4096;
// "File을 열 수가 없습니다." (the file cannot be opened), CP949 like every log text.
constexpr const char* kFileNotOpened =
    "File\300\273 \277\255 \274\366\260\241 \276\370\275\300\264\317\264\331.";

}  // namespace

// A positive VSTSNDRCV_RECV_TIMEOUT overrides the caller's wait: "20" gives 20 whatever is
// requested, while "0", "-5" or non-numeric text (atoi gives 0) leave requested in force.
int EffectiveTimeout(int requested) {
  if (const char* env = std::getenv("VSTSNDRCV_RECV_TIMEOUT"); env != nullptr) {
    const int seconds = std::atoi(env);
    if (seconds > 0) return seconds;
  }
  return requested;
}

// The receive thread runs on this object, so it must be stopped before the members it uses are
// destroyed.
CTradeMain::~CTradeMain() {
  Shutdown();
}

// Clearing m_bThreadRun before interrupting makes the loop treat the interrupted step as a stop,
// so it delivers nothing for that step; the thread is joined before the connection is dropped.
void CTradeMain::Shutdown() {
  m_bThreadRun = 0;
  if (const auto trans = Transport()) trans->Interrupt();
  StopReceiveThread();
  std::lock_guard lock(m_transMutex);
  m_pTCPTrans.reset();
}

// m_nKeyType and the result window are left as they are.
void CTradeMain::Reset() {
  m_nExitCode = 0;
  m_lType = 0;
  m_bRequestSent = 0;
  m_nRcvIdx = 0;
  m_nRcvTimeout = 0;
  std::lock_guard lock(m_mapMutex);
  m_mapSend.clear();
  for (auto& map : m_mapRcv) map.clear();
  m_mapState.clear();
}

// Unlike Reset, this keeps the request map, so the request fields the caller set survive into the
// new exchange.
void CTradeMain::ClearReplies() {
  std::lock_guard lock(m_mapMutex);
  for (auto& map : m_mapRcv) map.clear();
  m_mapState.clear();
}

// An empty key is refused with 0, and an existing key is overwritten. The logged value is masked
// when the key names a secret field.
int CTradeMain::MessageSetData(std::string_view key, std::string_view value) {
  if (key.empty()) return 0;
  const CByteString k(key);
  VST_LOG(1, "CTradeMain::MessageSetData", "KEY NAME(%s) VALUE(%s)", k.c_str(),
          MaskFieldForLog(key, value).c_str());
  std::lock_guard lock(m_mapMutex);
  m_mapSend[k] = CByteString(value);
  return 1;
}

// sendMap 1 reads the request map and returns without logging. Any other value reads reply map
// `index`; an index outside 0..9 returns empty without logging, and an empty key returns empty.
// Logging happens after the lock is released.
CByteString CTradeMain::MessageGetData(int index, std::string_view key, int sendMap) {
  CByteString value;
  {
    std::lock_guard lock(m_mapMutex);
    if (sendMap == 1) {
      const auto it = m_mapSend.find(CByteString(key));
      return it == m_mapSend.end() ? CByteString() : it->second;
    }
    if (index < 0 || index >= kRcvMaps) return {};
    const auto& map = m_mapRcv[static_cast<std::size_t>(index)];
    if (!key.empty()) {
      const auto it = map.find(CByteString(key));
      if (it != map.end()) value = it->second;
    }
  }
  VST_LOG(1, "CTradeMain::MessageGetData", "Name [%s] Data [%s]", CByteString(key).c_str(),
          MaskFieldForLog(key, value).c_str());
  return value;
}

CByteString CTradeMain::StateGetData(std::string_view key) {
  std::lock_guard lock(m_mapMutex);
  const auto it = m_mapState.find(CByteString(key));
  return it == m_mapState.end() ? CByteString() : it->second;
}

// An index that GetIndexName does not know yields an empty name, which is logged as stars and
// stores nothing.
void CTradeMain::SetDataIndex(int setIndex, std::string_view value) {
  const CByteString name = CTelegramMake::GetIndexName(setIndex);
  VST_LOG(1, "CTradeMain::SetDataIndex", "index (%d), Data(%s)", setIndex,
          name.empty() ? "****" : MaskFieldForLog(name, value).c_str());
  VST_LOG(1, "CTradeMain::SetDataIndex", "Name (%s), Data(%s)", name.c_str(),
          MaskFieldForLog(name, value).c_str());
  if (name.empty()) return;
  std::lock_guard lock(m_mapMutex);
  m_mapSend[name] = CByteString(value);
}

// Returns a shared copy, so the caller can keep using the connection even if another thread swaps
// or clears m_pTCPTrans.
std::shared_ptr<CTCPTrans> CTradeMain::Transport() {
  std::lock_guard lock(m_transMutex);
  return m_pTCPTrans;
}

// While the receive thread runs, the existing connection is kept and 1 is returned. Otherwise the
// old connection is taken out, its receive is interrupted so the thread can finish, the thread is
// joined, and only then is the connection closed. The new transport is published before the
// address check, so an empty address still leaves an unconnected transport in place.
int CTradeMain::TCPConnect(const char* address, int port, int timeoutSeconds) {
  VST_LOG(1, "CTradeMain::TCPConnect", "START");
  if (m_bThreadRun) {
    VST_LOG(1, "CTradeMain::TCPConnect", "RE CONNECT PASS !!");
    return 1;
  }
  // A receive thread that was told to stop may still be receiving on the old
  // connection: end its receive and wait for it before the connection goes.
  std::shared_ptr<CTCPTrans> old;
  {
    std::lock_guard lock(m_transMutex);
    old = std::move(m_pTCPTrans);
  }
  if (old) old->Interrupt();
  StopReceiveThread();
  if (old) old->Close();
  auto trans = std::make_shared<CTCPTrans>();
  {
    std::lock_guard lock(m_transMutex);
    m_pTCPTrans = trans;
  }
  const char* ip = address == nullptr ? "" : address;
  if (*ip == '\0') {
    VST_LOG(2, "CTradeMain::TCPConnect", "IP LENGTH ZERO IP[%s] PORT[%d]", ip, port);
    return kErrEmptyAddress;
  }
  // %.15s logs at most 15 characters of the address.
  VST_LOG(1, "CTradeMain::TCPConnect", "IP[%.15s] PORT[%d]", ip, port);
  const int result = trans->Connect_Serv(ip, port, timeoutSeconds);
  VST_LOG(1, "CTradeMain::TCPConnect", "CONNECT [%d]", result);
  return result;
}

// Taking the connection out first makes later Send and Receive calls return kErrNotOpen; the
// thread is stopped before Close.
int CTradeMain::TCPDisconnect() {
  std::shared_ptr<CTCPTrans> trans;
  {
    std::lock_guard lock(m_transMutex);
    trans = std::move(m_pTCPTrans);
  }
  if (!trans) {
    VST_LOG(2, "CTradeMain::TCPDisconnect", "NOT OPEN");
    return kErrNotOpen;
  }
  m_bThreadRun = 0;
  trans->Interrupt();
  StopReceiveThread();
  trans->Close();
  return 1;
}

// Returns at once when no thread exists or when called from the receive thread itself, which
// cannot join itself. The thread object is moved out under the lock, so the wait below holds no
// lock.
void CTradeMain::StopReceiveThread() {
  std::thread thread;
  {
    std::lock_guard lock(m_threadMutex);
    if (!m_hThread.joinable() || m_hThread.get_id() == std::this_thread::get_id()) return;
    thread = std::move(m_hThread);
  }
  // The thread may be waiting for the caller's window to take a result; let the
  // message through while waiting, or both threads would wait for each other.
  while (!m_threadDone) {
    port::PumpSentMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // m_threadDone is the lambda's last write, so this join returns almost at once.
  thread.join();
}

int CTradeMain::Send(const char* data, int length) {
  const auto trans = Transport();
  if (!trans) {
    VST_LOG(2, "CTradeMain::SendRcvController", "NOT OPEN");
    return kErrNotOpen;
  }
  return trans->Send_Socket(data, length);
}

// A control byte always goes out three times; for example, ACK becomes ACK ACK ACK.
int CTradeMain::SendControl(char control) {
  const char bytes[3] = {control, control, control};
  return Send(bytes, 3);
}

// The buffer must have room for one read; EffectiveTimeout may replace the wait.
int CTradeMain::Receive(int timeoutSeconds, char* buffer) {
  const auto trans = Transport();
  if (!trans) {
    VST_LOG(2, "CTradeMain::SendRcvController", "NOT OPEN");
    return kErrNotOpen;
  }
  return trans->Recv_Socket(EffectiveTimeout(timeoutSeconds), buffer);
}

// Copies the request map so the frame is built without holding m_mapMutex. The first four bytes of
// the service-type value choose the layout; a missing value gives kErrNoServiceType, and an
// unknown layout gives its negative result. A null buffer still returns the length; otherwise it
// needs kMaxRequestFrame bytes.
int CTradeMain::MakeReqTREnc(char* buffer) {
  CStringMap send;
  {
    std::lock_guard lock(m_mapMutex);
    send = m_mapSend;
  }
  const int keyType = m_nKeyType;
  const auto it = send.find(CTelegramMake::KeyOf(keyType, field::kServiceType));
  if (it == send.end()) return kErrNoServiceType;
  const CByteString code = it->second.substr(0, 4);
  VST_LOG(1, "CTradeMain::MakeReqTREnc", "iTr (%d) Data(%s)", 0, code.c_str());
  TelegramItems items;
  const int layout = m_TelegramMake.MessageMapInit(code, items);
  if (layout < 0) return layout;
  m_TelegramMake.MessageMapSetData(keyType, send, items);
  char frame[CTelegramMake::kMaxRequestFrame];
  const int length = m_TelegramMake.MessageMake(items, frame, sizeof frame);
  if (length > 0 && buffer != nullptr) std::memcpy(buffer, frame, static_cast<std::size_t>(length));
  VST_LOG(1, "CTradeMain::MakeReqTREnc", "nRet (%d) - END", length);
  return length;
}

// Any negative build result becomes kErrNotBuilt; the frame is logged in masked form after
// sending.
int CTradeMain::MakeSendData(int keyType) {
  m_nKeyType = keyType;
  char frame[CTelegramMake::kMaxRequestFrame];
  const int length = MakeReqTREnc(frame);
  if (length < 0) {
    VST_LOG(2, "CTradeMain::MakeSendData", "MAKE DATA FAIL (%d)", length);
    return kErrNotBuilt;
  }
  const int sent = Send(frame, length);
  VST_LOG(1, "CTradeMain::MakeSendData", "SEND DATA nTransType [%s] [%d]", "LAN", sent);
  VST_LOG(1, "CTradeMain::MakeSendData", "SEND DATA Length [%d] [%s]", length,
          MaskTelegramForLog(std::string_view(frame, static_cast<std::size_t>(length))).c_str());
  return sent;
}

// The parsed fields replace reply map `index` as a whole; an index outside 0..9 is parsed and
// logged but not stored. Returns the layout number or the parser's negative error.
int CTradeMain::DataParser(int index, const char* frame, int length) {
  const std::string_view bytes(frame, static_cast<std::size_t>(length));
  VST_LOG(1, "CTradeMain::DataParser", "START keyType(%d) Len(%d) (%s)", m_nKeyType.load(), length,
          MaskTelegramForLog(bytes).c_str());
  TelegramItems items;
  const int layout = m_TelegramMake.MessageRcvParser(frame, bytes.size(), items);
  if (layout < 0) {
    VST_LOG(2, "CTradeMain::DataParser", "Recv Parser ERROR !!! (%d)", layout);
    return layout;
  }
  CStringMap rcv;
  m_TelegramMake.MessageMapRcvMake(m_nKeyType, items, rcv);
  if (index >= 0 && index < kRcvMaps) {
    std::lock_guard lock(m_mapMutex);
    m_mapRcv[static_cast<std::size_t>(index)] = std::move(rcv);
  }
  VST_LOG(1, "CTradeMain::DataParser", "END");
  return layout;
}

void CTradeMain::StoreStatus(const char* frame, std::size_t size) {
  // The code is bytes 4 and 5 of the frame; a longer text adds bytes 11 and 12.
  CByteString code;
  // For example, size 20 gives bytes 4, 5, a space, then bytes 11 and 12; size 6 gives only bytes
  // 4 and 5. The result replaces the single kStateKey entry.
  for (std::size_t i = 4; i <= 5 && i < size; ++i) code.push_back(frame[i]);
  if (size > 7) {
    code.push_back(' ');
    for (std::size_t i = 11; i <= 12 && i < size; ++i) code.push_back(frame[i]);
  }
  std::lock_guard lock(m_mapMutex);
  m_mapState[kStateKey] = std::move(code);
}

// Decodes into a local array, then writes the bytes to filePath when one is given, otherwise as
// uppercase hex into hexOutput. Returns the byte count for a file and the character count for hex.
// It returns 0 when both targets are null or nothing was decoded, and kErrOpenFile when the file
// cannot be opened or fully written.
int CTradeMain::Base64Decode(const char* text, int length, const char* filePath, char* hexOutput) {
  VST_LOG(1, "CTradeMain::Base64Decode", "BASE 64 DECODE START");
  unsigned char decoded[kDecodeBuffer + 1];
  int result = 0;
  if (text != nullptr && length > 0)
    result = m_Util.Base64Decode(text, static_cast<std::size_t>(length), decoded, sizeof decoded);
  if (result > 0) {
    const auto n = static_cast<std::size_t>(result);
    if (filePath != nullptr) {
      std::FILE* f = std::fopen(filePath, "wb");
      if (f == nullptr) {
        VST_LOG(2, "CTradeMain::Base64Decode", "%s", kFileNotOpened);
        return kErrOpenFile;
      }
      const bool written = std::fwrite(decoded, 1, n, f) == n;
      // fclose is checked too, because buffered bytes may fail only when they are flushed.
      if (std::fclose(f) != 0 || !written) {
        VST_LOG(2, "CTradeMain::Base64Decode", "%s", kFileNotOpened);
        return kErrOpenFile;
      }
    } else if (hexOutput != nullptr) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      // Each byte becomes two characters: 0x3C gives '3' then 'C'. No zero terminator is written.
      for (std::size_t i = 0; i < n; ++i) {
        hexOutput[2 * i] = kHex[decoded[i] >> 4];
        hexOutput[2 * i + 1] = kHex[decoded[i] & 0x0F];
      }
      result = static_cast<int>(2 * n);
    } else {
      result = 0;  // nowhere to write
    }
  }
  VST_LOG(1, "CTradeMain::Base64Decode", "BASE 64 DECODE END(%d)", result);
  return result;
}

}  // namespace vst
