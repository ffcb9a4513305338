#include "net/accountsession.h"

AccountSession* AccountSession::Instance() {
  static AccountSession* instance = new AccountSession();  // Lives until the process ends.
  return instance;
}
