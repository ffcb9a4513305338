/*
 * Creates one of three HTTP clients on request and hands it back as an IHttpBase pointer.
 */
#include "net/httpfactory.h"

#include <new>

#include "net/socketclient.h"
#include "net/winhttpclient.h"
#include "net/wininetclient.h"

extern "C" __declspec(dllexport) bool CreateInstance(IHttpBase** instance, int kind) {
  if (!instance) return false;
  IHttpBase* created = nullptr;
  switch (kind) {
    case HttpClientSocket:
      // The nothrow new yields null when allocation fails, so CreateInstance returns false. Each
      // cast picks the interface through which the object is converted to IHttpBase.
      created = static_cast<ISocketHttp*>(new (std::nothrow) CHttpSocket());
      break;
    case HttpClientWininet:
      created = static_cast<IWininetHttp*>(new (std::nothrow) CWininetHttp());
      break;
    case HttpClientWinHttp:
      created = static_cast<IWinHttp*>(new (std::nothrow) CWinHttp());
      break;
    default:
      break;
  }
  *instance = created;
  return created != nullptr;
}
