// The library's one trade controller: request fields, the reply fields of up to ten
// reply telegrams, the terminal program's last status code, and the exchanges with
// the terminal program over one TCP connection.
//
// Two exchanges: the synchronous one (`TCPTradeSndRcv`) runs on the caller's thread;
// the asynchronous one (`TCPTradeSendData`) sends and leaves the replies to a
// receive thread that reports every step through `port::DeliverResult`.
//
// Threads: the exports run on the caller's thread, the receive thread beside it. The
// maps are guarded by one mutex, flags and counters are atomic, the connection is
// held by shared ownership, and the receive thread is stopped by interrupting its
// receive and joining it (never from itself) before the connection is replaced or
// dropped. No lock is held while a result is delivered. Nothing throws out of the
// public operations.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "Common/Port/PortTypes.h"
#include "Common/Port/ResultSink.h"
#include "Common/TCPTrans/TCPTrans.h"
#include "Common/TelegramMake/TelegramMake.h"
#include "Common/Util/VSTUtil.h"
#include "ReplyBuffer.h"

namespace vst {

inline constexpr int kErrRefused = -100;
inline constexpr int kErrUserCancel = -101;
inline constexpr int kErrIncomplete = -102;
inline constexpr int kErrWrongData = -103;
inline constexpr int kErrNoReply = -104;
inline constexpr int kErrNoRecvType = -105;
inline constexpr int kErrThread = -602;
inline constexpr int kErrNoWindow = -618;
inline constexpr int kErrOpenFile = -200;

// Results of the asynchronous mode's receive steps.
inline constexpr int kStepEndedWithReply = 1000;
inline constexpr int kStepEndedIdle = 1001;
inline constexpr int kStepEndedAfterRequest = 1002;
inline constexpr int kStepStatus = 1003;
inline constexpr int kStepSocketGone = 1004;

// The state map's one key: "상태코드" (status code) in CP949.
inline constexpr const char* kStateKey = "\273\363\305\302\304\332\265\345";

class CTradeMain {
 public:
  static constexpr int kRcvMaps = 10;
  static constexpr int kMinAsyncTimeout = 45;

  CTradeMain() = default;
  ~CTradeMain();
  CTradeMain(const CTradeMain&) = delete;
  CTradeMain& operator=(const CTradeMain&) = delete;

  // Empties every map and zeroes the exit code, receive type, request mark, receive
  // index and receive time-out.
  void Reset();
  int MessageSetData(std::string_view key, std::string_view value);
  CByteString MessageGetData(int index, std::string_view key, int sendMap);
  CByteString StateGetData(std::string_view key);
  void SetDataIndex(int setIndex, std::string_view value);

  int TCPTradeSndRcv(int keyType, const char* address, int port, int timeoutSeconds);
  int TCPTradeSendData(int keyType, int timeoutSeconds, port::ResultTarget window);
  // 1 while the receive thread holds the connection, else 0, -603, -607, -608, -617.
  int TCPConnect(const char* address, int port, int timeoutSeconds = 0);
  int TCPDisconnect();

  int MakeReqTREnc(char* buffer);
  int MakeSendData(int keyType);
  int DataParser(int index, const char* frame, int length);
  int Base64Decode(const char* text, int length, const char* filePath, char* hexOutput);

  int ExitCode() const { return m_nExitCode; }
  const CVSTUtil& Util() const { return m_Util; }
  // Stops a running receive thread and drops the connection (library unload).
  void Shutdown();

 private:
  enum class Next { kReceive, kEnd };
  struct LoopState;

  int TradeTransaction(int keyType, int timeoutSeconds);
  Next HandleFrame(LoopState& s, std::size_t offset, bool afterAck, bool joined);
  int TCPRcvThreadParser();
  int SerialRcvThreadParser();
  int AsyncFrame(std::size_t offset, int& kind);
  int ReceiveMore();
  int EndStep(bool ended);
  int FailStep(int received);

  std::shared_ptr<CTCPTrans> Transport();
  int Send(const char* data, int length);
  int Receive(int timeoutSeconds, char* buffer);
  int SendControl(char control);
  void ClearReplies();
  void StoreStatus(const char* frame, std::size_t size);
  void StartThread();
  void StopReceiveThread();

  CTelegramMake m_TelegramMake;
  CVSTUtil m_Util;

  std::mutex m_transMutex;
  std::shared_ptr<CTCPTrans> m_pTCPTrans;

  std::atomic<int> m_bRequestSent{0};
  std::atomic<int> m_lType{0};
  std::atomic<int> m_nKeyType{0};
  std::atomic<int> m_bThreadRun{0};
  std::atomic<int> m_bDataRcv{0};
  std::atomic<int> m_nRcvIdx{0};
  std::atomic<port::ResultTarget> m_hWnd{nullptr};
  std::atomic<int> m_nExitCode{0};
  std::atomic<int> m_nRcvTimeout{0};

  std::mutex m_threadMutex;
  std::thread m_hThread;
  std::atomic<bool> m_threadDone{true};
  // Bytes the receive thread has read and not yet handled; only that thread touches
  // it, and it is emptied before a thread starts.
  CReplyBuffer m_rcvBuffer;

  std::mutex m_mapMutex;
  CStringMap m_mapSend;
  std::array<CStringMap, kRcvMaps> m_mapRcv;
  CStringMap m_mapState;
};

// The receive wait that replaces the caller's when VSTSNDRCV_RECV_TIMEOUT holds a
// positive number of seconds; else `requested`.
int EffectiveTimeout(int requested);

}  // namespace vst
