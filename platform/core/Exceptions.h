/*
 * Gives errors a common base that carries a message and a class name readable at run time, and a
 * macro that stamps out the derived classes. Since these form a real hierarchy, a handler for
 * EStreamError also catches read, write, open and create errors.
 */
#pragma once
// The platform's exception classes. Every error the library raises derives from Exception.
#include <exception>
#include <string>

namespace vb {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    // The pointer lives only as long as the exception object.
    const char* what() const noexcept override { return message_.c_str(); }
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    std::string message_;
};

// Inherits the base's constructors and turns the class name into the string ClassName returns. The
// closing semicolon is left to the place of use.
#define VB_DECLARE_EXCEPTION(Name, Base)                                  \
    class Name : public Base {                                            \
    public:                                                               \
        using Base::Base;                                                 \
        const char* ClassName() const noexcept override { return #Name; } \
    }

VB_DECLARE_EXCEPTION(EConvertError, Exception);
VB_DECLARE_EXCEPTION(EStreamError, Exception);
VB_DECLARE_EXCEPTION(EReadError, EStreamError);
VB_DECLARE_EXCEPTION(EWriteError, EStreamError);
VB_DECLARE_EXCEPTION(EFOpenError, EStreamError);
VB_DECLARE_EXCEPTION(EFCreateError, EStreamError);
VB_DECLARE_EXCEPTION(EOutOfResources, Exception);
VB_DECLARE_EXCEPTION(EInvalidOperation, Exception);
VB_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
VB_DECLARE_EXCEPTION(EInvalidGraphicOperation, Exception);
VB_DECLARE_EXCEPTION(EListError, Exception);
VB_DECLARE_EXCEPTION(EComponentError, Exception);
VB_DECLARE_EXCEPTION(EMenuError, Exception);
VB_DECLARE_EXCEPTION(EClassNotFound, Exception);
VB_DECLARE_EXCEPTION(EPropertyError, Exception);

} // namespace vb
