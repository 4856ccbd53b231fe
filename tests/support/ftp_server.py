# FTP server for the tests:
#   ftp_server.py [switches] PORT ROOT USER PASSWORD [CERT KEY]
# With CERT and KEY it speaks only TLS: AUTH TLS before the login, and every
# data connection protected. Switches that make it refuse what real servers
# refuse:
#   --no-rename            takes the user's right to rename (RNFR is answered 550)
#   --no-listing           takes the user's right to list, which SIZE needs too
#                          (NLST, LIST and SIZE are answered 550)
#   --refuse-store=TEXT    answers 550 to every STOR of a file whose name holds
#                          TEXT, as a server with a full disk or a quota would
#   --rename-limit=N       renames N times, then answers 550 to every RNTO (a
#                          quota or a permission that changed during the upload)
#   --rename-onto-free-only  answers 550 to an RNTO onto a name that exists
#   --first-rename-450     answers 450 (busy, try later) to the first RNTO
#   --store-extensions=EXT[,EXT...][:CODE]
#                          stores only names with one of these extensions and
#                          answers CODE (553 unless given) to the others, as a
#                          server with a naming rule does
#   --no-delete            answers 550 to every DELE
#   --reply-after-data=CODE[:TEXT]
#                          takes the data of every STOR of a file whose name
#                          holds TEXT (of every STOR without TEXT), keeps its
#                          first 100 bytes and answers CODE, as a server whose
#                          disk filled up during the transfer does
#   --silent-after-renames=N
#                          after its Nth RNTO answers nothing more, on any
#                          connection, and greets no new one
#   --close-after-renames=N
#                          after its Nth RNTO closes each connection at its
#                          next command, and each new one at once
#   --refuse-store-exactly=NAME
#                          answers 550 to a STOR of the file NAME, and only of
#                          it (its temporaries are stored)
#   --refuse-rename-in-after=N[:CODE]
#                          renames N files that came by STOR onto their own
#                          names (the name before the ".tmp" mark), then
#                          answers CODE (550 unless given) to each further one
# Switches that make it late, or gone between a command and its reply:
#   --late-reply=CMD:N:SECONDS[,CMD:N:SECONDS...]
#                          does its Nth CMD (counted over every connection; 0:
#                          every one) and gives the final reply only SECONDS
#                          later, as a slow server does (replies of 1xx go at once)
#   --late-rename=N:SECONDS
#                          takes its Nth RNTO (0: every one) and does it, as
#                          its rules then allow, and replies only SECONDS
#                          later, as a server that queues its work does
#   --die-after-rnto=N     does its Nth RNTO, then ends without a reply
#   --die-on-stor=N        ends on its Nth STOR, before making the file
#   --silent-after-stores=N
#                          after the Nth file came by STOR answers nothing
#                          more, on any connection, and greets no new one
#   --stor-150-550         answers every STOR with 150 and 550 at once and
#                          makes no file
#   --close-with-421=CMD   answers every CMD with 421 and closes the connection
#   --reply-with=CMD:REPLY answers every CMD with the line REPLY (control
#                          characters too) and does nothing
# Switches that make it list as some servers do, or tell what it was asked:
#   --nlst=FORM            answers NLST with an empty list (FORM "empty"), in
#                          the long form of LIST ("long"), or with the first N
#                          names of the folder in name order ("first:N")
#   --size-for-every-name  answers every SIZE with a size, whether the name
#                          is there or not
#   --command-log=FILE     appends each command it is given to FILE, one line
#                          each: the command in capitals, a blank, its argument
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

from listening import announce


def option(name):
    return next((o.split("=", 1)[1] for o in options if o.startswith(name + "=")), None)


options = [a for a in sys.argv[1:] if a.startswith("--")]
args = [a for a in sys.argv[1:] if not a.startswith("--")]
no_rename = "--no-rename" in options
no_listing = "--no-listing" in options
refuse_store = option("--refuse-store")
rename_limit = None if option("--rename-limit") is None else int(option("--rename-limit"))
onto_free_only = "--rename-onto-free-only" in options
first_rename_450 = "--first-rename-450" in options
no_delete = "--no-delete" in options
reply_after_data, reply_after_data_for = None, ""
if option("--reply-after-data") is not None:
    reply_after_data, _, reply_after_data_for = option("--reply-after-data").partition(":")
silent_after = None if option("--silent-after-renames") is None else int(option("--silent-after-renames"))
close_after = None if option("--close-after-renames") is None else int(option("--close-after-renames"))
refuse_exactly = option("--refuse-store-exactly")
rename_in_limit, rename_in_refusal = None, "550"
if option("--refuse-rename-in-after") is not None:
    limit, _, code = option("--refuse-rename-in-after").partition(":")
    rename_in_limit, rename_in_refusal = int(limit), code or rename_in_refusal
# Per command: which one (0: every one) and how many seconds late.
late_replies = {}
for late in (option("--late-reply") or "").split(","):
    if late:
        command, number, seconds = late.split(":")
        late_replies[command.upper()] = (int(number), float(seconds))
late_rename = None
if option("--late-rename") is not None:
    number, _, seconds = option("--late-rename").partition(":")
    late_rename = (int(number), float(seconds))
die_after_rnto = None if option("--die-after-rnto") is None else int(option("--die-after-rnto"))
die_on_stor = None if option("--die-on-stor") is None else int(option("--die-on-stor"))
silent_after_stores = None if option("--silent-after-stores") is None else int(option("--silent-after-stores"))
stor_150_550 = "--stor-150-550" in options
close_with_421 = None if option("--close-with-421") is None else option("--close-with-421").upper()
reply_with_command, reply_with = None, None
if option("--reply-with") is not None:
    reply_with_command, _, reply_with = option("--reply-with").partition(":")
    reply_with_command = reply_with_command.upper()
nlst_form = option("--nlst")
size_for_every_name = "--size-for-every-name" in options
command_log = option("--command-log")
store_extensions, name_refusal = None, "553"
if option("--store-extensions") is not None:
    listed, _, code = option("--store-extensions").partition(":")
    store_extensions = {"." + e.lower() for e in listed.split(",") if e}
    name_refusal = code or name_refusal
# Refusals that are no naming rule: a full server.
refusal_texts = {"552": "Exceeded storage allocation.", "452": "Insufficient storage space."}
# What a server says when the disk filled up as the data came.
write_failure_texts = {"550": "There is not enough space on the disk.", "552": "Exceeded storage allocation.",
                       "452": "Insufficient storage space."}
# One server process serves one test: the counts hold across its connections.
# "stored": the paths of the files that came by STOR, followed through renames.
# "gone": None while the server works, else "silent" or "closing".
# "counted": how many of each command came, for the switches that pick the Nth.
state = {"renames": 0, "rename_asked": False, "renames_in": 0, "gone": None, "stored": set(), "counted": {},
         "received": 0}

port, root, user, password = int(args[0]), args[1], args[2], args[3]
authorizer = DummyAuthorizer()
rights = "".join(p for p in "elradfmwMT" if not ((p == "f" and no_rename) or (p == "l" and no_listing)))
authorizer.add_user(user, password, root, perm=rights)
if len(args) > 5:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

    class TlsDataHandler(TLS_DTPHandler):
        # libcurl starts the TLS handshake of a passive data connection as
        # soon as it connects, before it sends the transfer command; this
        # handler would take that early data for a dropped connection.
        def readable(self):
            return True if self._ssl_accepting else super().readable()

    base, data_base = TLS_FTPHandler, TlsDataHandler
    base.certfile = args[4]
    base.keyfile = args[5]
    base.tls_control_required = True
    base.tls_data_required = True
else:
    base, data_base = FTPHandler, DTPHandler


class DataHandler(data_base):
    def close(self):
        # A received file's end: cut and answered as the STOR asked.
        reply = getattr(self.cmd_channel, "reply_after_data", None)
        if reply and not self._closed and self.receive and self.transfer_finished and self.file_obj is not None:
            self.cmd_channel.reply_after_data = None
            self.file_obj.flush()
            self.file_obj.truncate(min(100, self.file_obj.tell()))
            self._resp = (reply, logging.debug)
        return super().close()


base.dtp_handler = DataHandler


def renames_in(source, target):
    # A file that came by STOR, renamed onto its own name.
    return (source in state["stored"] and os.path.dirname(source) == os.path.dirname(target)
            and os.path.basename(source).startswith(os.path.basename(target) + ".tmp"))


def ended():
    # Gone without a word: the kernel closes every connection.
    sys.stdout.flush()
    os._exit(0)


class Handler(base):
    reply_after_data = None
    late_by = 0.0  # the final reply of the command at hand waits this long
    dying = False  # the command at hand is done, and its reply never goes

    def respond(self, resp, logfun=logging.debug):
        if self.dying:
            ended()
        if self._closed or not self.connected:
            return
        if self.late_by and not resp.startswith("1"):
            late_by, self.late_by = self.late_by, 0.0
            self.ioloop.call_later(late_by, self.respond_late, resp)
            return
        return super().respond(resp, logfun)

    def rename_late(self, source, path):
        # Done now, by the rule that holds now; the reply reaches a client
        # that is still there.
        if onto_free_only and os.path.lexists(path):
            self.respond("550 File exists.")
            return
        os.rename(source, path)
        state["renames"] += 1
        if source in state["stored"]:
            state["stored"].discard(source)
            state["stored"].add(path)
        self.respond("250 Renaming ok.")

    def respond_late(self, resp):
        # The client may have given up and closed the connection meanwhile.
        if not self._closed and self.connected:
            super().respond(resp)

    def handle(self):
        if state["gone"] is None:
            return super().handle()
        self.on_connect()
        if state["gone"] == "closing":
            self.close()

    def pre_process_command(self, line, cmd, arg):
        if command_log:
            with open(command_log, "a") as log:
                log.write(cmd.upper() + " " + (arg or "") + "\n")
        if state["gone"] is None:
            upper = cmd.upper()
            number = state["counted"].get(upper, 0) + 1
            state["counted"][upper] = number
            if upper == close_with_421:
                self.respond("421 Service not available, closing control connection.")
                self.close_when_done()
                return
            if upper == reply_with_command:
                self.respond(reply_with)
                return
            if upper in late_replies and late_replies[upper][0] in (0, number):
                self.late_by = late_replies[upper][1]
            if upper == "RNTO" and die_after_rnto == number:
                self.dying = True
            if upper == "STOR" and die_on_stor == number:
                ended()
            return super().pre_process_command(line, cmd, arg)
        if state["gone"] == "closing":
            self.close()

    def ftp_STOR(self, file, mode="w"):
        name = os.path.basename(file)
        if stor_150_550:
            self.respond("150 File status okay. About to open data connection.")
            self.respond("550 Could not create the file.")
            return
        if (refuse_store and refuse_store in name) or name == refuse_exactly:
            self.respond("550 Refused by the test server.")
            return
        if store_extensions is not None and os.path.splitext(name)[1].lower() not in store_extensions:
            self.respond(name_refusal + " " + refusal_texts.get(name_refusal, "File name not allowed."))
            return
        self.reply_after_data = None
        if reply_after_data and reply_after_data_for in name:
            self.reply_after_data = reply_after_data + " " + write_failure_texts.get(reply_after_data, "Write failed.")
        return super().ftp_STOR(file, mode)

    def on_file_received(self, file):
        state["stored"].add(file)
        state["received"] += 1
        if silent_after_stores is not None and state["received"] >= silent_after_stores:
            state["gone"] = "silent"

    def ftp_RNTO(self, path):
        if late_rename and late_rename[0] in (0, state["counted"].get("RNTO", 0)) and self._rnfr:
            source, self._rnfr = self._rnfr, None
            self.ioloop.call_later(late_rename[1], self.rename_late, source, path)
            return
        first = not state["rename_asked"]
        state["rename_asked"] = True
        source = self._rnfr
        rename_in = source is not None and renames_in(source, path)
        refusal = None
        if first and first_rename_450:
            refusal = "450 Rename not possible now, try again later."
        elif rename_limit is not None and state["renames"] >= rename_limit:
            refusal = "550 Rename refused."
        elif rename_in and rename_in_limit is not None and state["renames_in"] >= rename_in_limit:
            refusal = rename_in_refusal + " Rename refused."
        elif onto_free_only and os.path.lexists(path):
            refusal = "550 File exists."
        if refusal and self._rnfr:
            self._rnfr = None
            self.respond(refusal)
            return
        done = super().ftp_RNTO(path)
        if done:
            state["renames"] += 1
            if rename_in:
                state["renames_in"] += 1
            if source in state["stored"]:
                state["stored"].discard(source)
                state["stored"].add(path)
            if silent_after is not None and state["renames"] >= silent_after:
                state["gone"] = "silent"
            if close_after is not None and state["renames"] >= close_after:
                state["gone"] = "closing"
        return done

    def ftp_NLST(self, path):
        if nlst_form is None:
            return super().ftp_NLST(path)
        if nlst_form == "long":
            return self.ftp_LIST(path)
        names = [] if nlst_form == "empty" else sorted(os.listdir(path)) if os.path.isdir(path) else []
        if nlst_form.startswith("first:"):
            names = names[:int(nlst_form.split(":")[1])]
        self.push_dtp_data("".join(n + "\r\n" for n in names).encode(), cmd="NLST")
        return path

    def ftp_SIZE(self, path):
        if size_for_every_name:
            self.respond("213 100")
            return
        return super().ftp_SIZE(path)

    def ftp_DELE(self, path):
        if no_delete:
            self.respond("550 Delete refused.")
            return
        return super().ftp_DELE(path)


Handler.authorizer = authorizer
Handler.passive_ports = None
logging.basicConfig(level=logging.WARNING)
server = FTPServer(("127.0.0.1", port), Handler, backlog=128)
announce(server.address[1])
server.serve_forever()
