# Writes OUT: one "SUM  NAME" line for each of FILES (a list), NAME relative to
# BASE, in the format sha256sum -c reads.
#   cmake -D OUT=... -D BASE=... -D FILES=a;b -P Sha256Sums.cmake
set(lines "")
foreach(path IN LISTS FILES)
  file(SHA256 ${path} sum)
  file(RELATIVE_PATH name ${BASE} ${path})
  string(APPEND lines "${sum}  ${name}\n")
endforeach()
file(WRITE ${OUT}.new "${lines}")
file(RENAME ${OUT}.new ${OUT})
