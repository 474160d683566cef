# Hands the // comments of a header to Doxygen as documentation: the comment block after
# "#pragma once" documents the file, a comment line documents what follows it, and a comment after
# a declaration on its line documents that declaration. Outside `code spans` the characters that
# Doxygen would read as commands or HTML are escaped, so a comment shows as it was written.

function escape(text,    out, i, c, code) {
    out = ""
    code = 0
    for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (c == "`") code = !code
        if (!code && index("<>&@\\#%$", c)) out = out "\\" c
        else out = out c
    }
    return out
}

BEGIN { file_comment = 0 }

/^#pragma once/ { print; file_comment = 1; next }

/^[ \t]*\/\// {
    match($0, /^[ \t]*\/\/ ?/)
    indent = substr($0, 1, RSTART + RLENGTH - 1)
    sub(/\/\/ ?$/, "", indent)
    text = escape(substr($0, RSTART + RLENGTH))
    if (file_comment == 1) {
        print "/// \\file"
        file_comment = 2
    }
    print indent "/// " text
    next
}

{
    if (file_comment) file_comment = 0
    # A comment after code on the same line: the code's own documentation.
    if (match($0, /[;,{][ \t]+\/\/ /) && !index(substr($0, 1, RSTART), "\"")) {
        print substr($0, 1, RSTART) " ///< " escape(substr($0, RSTART + RLENGTH))
        next
    }
    print
}
