#pragma once

#include "net/ihttpbase.h"

// Kinds of CreateInstance.
enum HttpClientKind {
  HttpClientSocket = 0,   // CHttpSocket, seen through ISocketHttp
  HttpClientWininet = 1,  // CWininetHttp, seen through IWininetHttp
  HttpClientWinHttp = 2,  // CWinHttp, seen through IWinHttp
};

// The program's one exported function: creates an HTTP client of |kind|.
// It always writes *instance (null for an unknown kind) and returns true
// exactly when a client was created; the caller ends its life with
// ReleaseInstance.
extern "C" __declspec(dllexport) bool CreateInstance(IHttpBase** instance, int kind);
