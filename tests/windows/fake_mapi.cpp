// A messaging library with every entry point the program looks up and none doing anything: enough
// for the program to count mail as available.
extern "C" {
#define KX_ENTRY(name) \
  __attribute__((visibility("default"))) unsigned long name() { return 0; }
KX_ENTRY(MAPILogon)
KX_ENTRY(MAPILogoff)
KX_ENTRY(MAPISendMail)
KX_ENTRY(MAPISendDocuments)
KX_ENTRY(MAPIFindNext)
KX_ENTRY(MAPIReadMail)
KX_ENTRY(MAPISaveMail)
KX_ENTRY(MAPIDeleteMail)
KX_ENTRY(MAPIFreeBuffer)
KX_ENTRY(MAPIAddress)
KX_ENTRY(MAPIDetails)
KX_ENTRY(MAPIResolveName)
}
