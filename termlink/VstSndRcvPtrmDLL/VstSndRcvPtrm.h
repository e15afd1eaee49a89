/* The C interface of the payment-terminal link library VstSndRcvPtrmDLL.
 *
 * Callers fill request fields (VSTSetData), run one exchange with the card-terminal
 * program over TCP (VSTTcpSendRcv, or VSTTcpSend with results delivered later), and
 * read the reply fields (VSTGetData / VSTGetDataRet). One transaction at a time per
 * process. Every function returns a 32-bit result; none throws. Texts are byte
 * strings in the caller's code page; a null text counts as empty.
 *
 * Results of the asynchronous mode go to the caller as message 0x412 with the first
 * parameter 1 and the step result as the second. On Windows the handle is the
 * caller's window and the message is sent to it. Elsewhere the handle points to a
 * VstResultReceiver that the caller keeps alive until the exchange has ended; its
 * function runs on the library's receive thread and the thread waits for it.
 *
 * Test and deployment settings read from the environment when an exchange starts:
 * VSTSNDRCV_RECV_TIMEOUT (seconds, > 0) replaces the receive wait of both modes.
 */
#ifndef VSTSNDRCVPTRM_H
#define VSTSNDRCVPTRM_H

#include <stdint.h>

#ifdef _WIN32
#include <windows.h>
#define VSTSNDRCV_API __declspec(dllexport)
#else
#define VSTSNDRCV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define VSTSNDRCV_RESULT_MESSAGE 0x412

#ifdef _WIN32
typedef HWND VstWindowHandle;
#else
typedef struct VstResultReceiver {
  void (*deliver)(void* context, unsigned int message, intptr_t wParam, intptr_t lParam);
  void* context;
} VstResultReceiver;
typedef VstResultReceiver* VstWindowHandle;
#endif

VSTSNDRCV_API int32_t InitData(void);
VSTSNDRCV_API int32_t VSTSetData(const char* key, const char* value);
VSTSNDRCV_API int32_t VSTGetData(int32_t index, const char* key, char* output);
VSTSNDRCV_API const char* VSTGetDataRet(int32_t index, const char* key);
VSTSNDRCV_API int32_t VSTStateGetData(char* output);
VSTSNDRCV_API const char* VSTStateGetDataRet(void);
VSTSNDRCV_API int32_t VSTTcpSend(int32_t keyType, const char* address, int32_t port,
                                 int32_t timeout, VstWindowHandle window);
VSTSNDRCV_API int32_t VSTTcpSendRcv(int32_t keyType, const char* address, int32_t port,
                                    int32_t timeout);
VSTSNDRCV_API int32_t GetExitErrorCode(void);
VSTSNDRCV_API int32_t BmpToEncSign(const char* workingKey, const char* masterKeyIndex,
                                   const char* bitmapPath, char* hashOutput, char* signOutput);
VSTSNDRCV_API int32_t DecodeBASE64(const char* text, int32_t length, char* hexOutput);
VSTSNDRCV_API int32_t DecodeBASE64Bmp(const char* text, int32_t length, const char* filePath);

#ifdef __cplusplus
}
#endif

#endif /* VSTSNDRCVPTRM_H */
