# The files of the engine (target qelengine): the block library (blockfile.h)
# and the index layer over it (btree.h).  They stay in storage/ beside the
# database layer that uses them; this list says which they are.
set(QEL_ENGINE_SOURCES
  ${QEL_ROOT}/storage/OPENF.cpp
  ${QEL_ROOT}/storage/ADDREC.cpp
  ${QEL_ROOT}/storage/WZBLO.cpp
  ${QEL_ROOT}/storage/WZKRO.cpp
  ${QEL_ROOT}/storage/BTREST.cpp
  ${QEL_ROOT}/storage/BERROR.cpp
  ${QEL_ROOT}/storage/blockformat.cpp
  ${QEL_ROOT}/storage/BTS1.cpp
  ${QEL_ROOT}/storage/BTS2.cpp
  ${QEL_ROOT}/storage/BTS3.cpp
  ${QEL_ROOT}/storage/BTS4.cpp
  ${QEL_ROOT}/storage/BTS5.cpp
  ${QEL_ROOT}/storage/BTS6.cpp
  ${QEL_ROOT}/storage/BTS7.cpp
  ${QEL_ROOT}/storage/GETKEY.cpp
  ${QEL_ROOT}/storage/ADDKEY.cpp
  ${QEL_ROOT}/storage/DELKEY.cpp
  ${QEL_ROOT}/storage/BILANSUJ.cpp
  ${QEL_ROOT}/storage/btreeformat.cpp)
set(QEL_ENGINE_HEADERS
  ${QEL_ROOT}/storage/blockfile.h
  ${QEL_ROOT}/storage/btree.h
  ${QEL_ROOT}/storage/lebytes.h
  ${QEL_ROOT}/storage/ascii.h)
