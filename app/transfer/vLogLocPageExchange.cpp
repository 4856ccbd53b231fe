/*
 * Routes the page exchange of the four property kinds through one file-wide pointer. Each override
 * passes its own concrete type, so the matching Exchange overload is chosen at compile time.
 */
#include "app/transfer/vLogLocPageExchange.h"

#include "app/transfer/vDiskProp.h"
#include "app/transfer/vFtpProp.h"
#include "app/transfer/vHttpProp.h"
#include "app/transfer/vMailProp.h"

namespace {

// Not owned: an exchange must be replaced, or null installed, before it is destroyed.
vLogLocPageExchange* installed = nullptr;

template <class Kind>
void HandOver(Kind& item, TfrmLogLoc* form, bool toPage) {
  if (installed) installed->Exchange(item, form, toPage);
}

}  // namespace

void SetLogLocPageExchange(vLogLocPageExchange* exchange) { installed = exchange; }

void vDiskProp::ExchangeWithPage(TfrmLogLoc* form, bool toPage) { HandOver(*this, form, toPage); }
void vFtpProp::ExchangeWithPage(TfrmLogLoc* form, bool toPage) { HandOver(*this, form, toPage); }
void vHttpProp::ExchangeWithPage(TfrmLogLoc* form, bool toPage) { HandOver(*this, form, toPage); }
void vMailProp::ExchangeWithPage(TfrmLogLoc* form, bool toPage) { HandOver(*this, form, toPage); }
