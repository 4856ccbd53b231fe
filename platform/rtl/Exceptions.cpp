/*
 * Turns a caught exception of unknown type into text by rethrowing it and letting the catch
 * clauses pick the matching type.
 */
#include "platform/rtl/Exceptions.h"

#include <string>

AnsiString ExceptionMessage(const std::exception_ptr& e) {
  if (!e) return AnsiString("Unknown error");
  try {
    std::rethrow_exception(e);
  } catch (const char* text) {
    return AnsiString(text ? text : "Unknown error");
  } catch (const AnsiString& text) {
    return text;
  } catch (const std::string& text) {
    return AnsiString(text);
  } catch (const std::exception& ex) {
    return AnsiString(ex.what());
  } catch (...) {
    return AnsiString("Unknown error");
  }
}

// Outside a catch block current_exception() is null, which gives "Unknown error".
AnsiString CurrentExceptionMessage() { return ExceptionMessage(std::current_exception()); }
