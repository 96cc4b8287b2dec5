# scdoc's roff, tidied so that man, groff -ww and mandoc -T lint take it
# without a word: no empty paragraph macros, filled text lines of at most
# 80 bytes as mandoc counts them (a character beyond ASCII as its \[uXXXX]).
# Byte-wise awk (mawk, or LC_ALL=C).
function width(s) {
    gsub(/[\300-\337][\200-\277]/, "12345678", s)
    gsub(/[\340-\357][\200-\277][\200-\277]/, "12345678", s)
    gsub(/[\360-\367][\200-\277][\200-\277][\200-\277]/, "123456789", s)
    return length(s)
}
function flush_p(next_line) {
    if (pending_p && next_line !~ /^\.(SH|SS|RE|P)( |$)/) print ".P"
    pending_p = 0
}
BEGIN { fill = 1; previous = "" }
$0 == ".P" {
    if (previous != "" && previous !~ /^\.(TH|SH|SS|P|RS)( |$)/) pending_p = 1
    next
}
{
    line = $0
    flush_p(line)
    if (line == ".nf") fill = 0
    if (line == ".fi") fill = 1
    while (fill && line !~ /^[.']/ && width(line) > 80) {
        cut = 0
        for (i = length(line); i > 1; i--) {
            if (substr(line, i, 1) == " " && substr(line, i + 1, 1) !~ /[.']/ &&
                width(substr(line, 1, i - 1)) <= 80) { cut = i; break }
        }
        if (!cut) break
        print substr(line, 1, cut - 1)
        line = substr(line, cut + 1)
    }
    print line
    previous = line
}
