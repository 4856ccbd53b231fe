// The list editor's property pages belong to the shell: it installs the one
// object that moves a kind's fields to its page and back, and each kind's
// ExchangeWithPage hands itself to it. Without one (the lists in a
// command-line run, the transfers' tests) no page is filled or read.
#pragma once

class TfrmLogLoc;
class vDiskProp;
class vFtpProp;
class vHttpProp;
class vMailProp;

class vLogLocPageExchange {
public:
  virtual ~vLogLocPageExchange() = default;
  // toPage: the item's fields to the form's page; otherwise back.
  virtual void Exchange(vDiskProp& item, TfrmLogLoc* form, bool toPage) = 0;
  virtual void Exchange(vFtpProp& item, TfrmLogLoc* form, bool toPage) = 0;
  virtual void Exchange(vHttpProp& item, TfrmLogLoc* form, bool toPage) = 0;
  virtual void Exchange(vMailProp& item, TfrmLogLoc* form, bool toPage) = 0;
};

// Installs the exchange (null: none); the caller keeps ownership.
void SetLogLocPageExchange(vLogLocPageExchange* exchange);
