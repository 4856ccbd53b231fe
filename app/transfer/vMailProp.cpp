#include "app/transfer/vMailProp.h"

#include "QolnLib/services/StructTXTReader.h"
#include "app/analysis/vShellLink.h"

void vMailProp::SetDefaults() {
  failed = 0;
  addresses = "admin@your-site.example boss@your-site.example";
  subject = "Orvanta Report";
  body = "Report file attached (created with Orvanta - https://www.orvanta.example)";
  serverName = "mail.your-site.example";
  port = "smtp";
  userName = "reports@your-site.example";
  password = AnsiString();
  from = "Report engine";
  archiveType = "zip";
}

AnsiString vMailProp::GetSettingsText() {
  return MakeBlock("mailAddress='" + StoredRawValue(addresses) + "';\n" +
                   "mailArchiveType='" + StoredRawValue(archiveType) + "';\n" +
                   "mailSubject='" + StoredEncodedValue(subject) + "';\n" +
                   "mailBody='" + StoredEncodedValue(body) + "';\n" +
                   "mailServerName='" + StoredRawValue(serverName) + "';\n" +
                   "mailPort='" + StoredRawValue(port) + "';\n" +
                   "mailUserName='" + StoredRawValue(userName) + "';\n" +
                   "mailPassw='" + StoredPasswordValue(password) + "';\n" +
                   "mailFrom='" + StoredEncodedValue(from) + "';\n");
}

void vMailProp::ReadSettings(StructTXTReader* object) {
  if (!object) return;
  OBJEQU_HOLDER& h = object->holder;
  addresses = h.GetValue("mailAddress");
  archiveType = h.GetValue("mailArchiveType");
  from = ReadEncodedValue(h.GetValue("mailFrom"));
  subject = ReadEncodedValue(h.GetValue("mailSubject"));
  body = ReadEncodedValue(h.GetValue("mailBody"));
  serverName = h.GetValue("mailServerName");
  port = h.GetValue("mailPort");
  userName = h.GetValue("mailUserName");
  password = ReadPasswordValue(h.GetValue("mailPassw"));
}

AnsiString vMailProp::GetDescription(bool detail, TCanvas*, int) {
  return detail ? addresses : Tr("Send mail to:");
}

// TRANSFER NOT YET BUILT: the mail delivery comes with the mail client.
// Until then it reports that it is not available and fails.
bool vMailProp::DeliverReport() {
  ShellMessage(Tr("Sending mail to ") + addresses + " ...");
  ShellMessage(Tr("Mail delivery not available"));
  ShellMessage(Tr("Failed !"));
  return false;
}
