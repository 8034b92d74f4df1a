# Types of the zrcam module, for type checkers and editors.
import datetime
import os
from types import TracebackType
from typing import (
    Any,
    Callable,
    Iterable,
    Literal,
    Mapping,
    NamedTuple,
    Optional,
    Sequence,
    TypedDict,
    Union,
)

__version__: str

_Path = Union[str, bytes, os.PathLike[str], os.PathLike[bytes]]
_Key = Union[str, int]
_Value = Union[int, str]
_Progress = Optional[Callable[[int, int, str], object]]
_Trace = Optional[Callable[[Literal["tx", "rx"], bytes, datetime.datetime], object]]

class Error(Exception): ...

class CameraError(Error):
    code: int
    text: str

class OtherCameraError(CameraError):
    old: str
    new: str

class FileError(Error):
    path: str
    reason: str

class UnknownKeyError(KeyError, ValueError): ...

class _Info(TypedDict):
    vendor: str
    model: str
    serial: str
    version: str

class _Param(TypedDict):
    index: int
    key: str
    name: str
    min: int
    max: int
    default: int
    readable: bool
    written_by_write_all: bool
    labels: dict[int, str]
    unit: Optional[str]

class _SerialPort(TypedDict):
    device: str
    by_id: list[str]

class _CameraLinkPort(TypedDict):
    library: str
    width: int
    cl_port: Optional[int]
    maker: Optional[str]
    port_name: Optional[str]

class _Ports(TypedDict):
    serial: list[_SerialPort]
    camera_link: list[_CameraLinkPort]

class _Holder(TypedDict):
    program: Optional[str]
    pid: int

class _ScanRecord(TypedDict):
    channel: str
    device: Optional[str]
    library: Optional[str]
    cl_port: Optional[int]
    baud: Optional[int]
    vendor: Optional[str]
    model: Optional[str]
    serial: Optional[str]
    version: Optional[str]
    in_use_by: Optional[_Holder]
    status: Literal["camera", "no camera", "not a camera", "in use"]

class Camera:
    @property
    def closed(self) -> bool: ...
    @property
    def port(self) -> str: ...
    @property
    def status(self) -> int: ...
    @property
    def on_trace(self) -> _Trace: ...
    @on_trace.setter
    def on_trace(self, callback: _Trace) -> None: ...
    def __enter__(self) -> Camera: ...
    def __exit__(
        self,
        exc_type: Optional[type[BaseException]],
        exc: Optional[BaseException],
        traceback: Optional[TracebackType],
    ) -> None: ...
    def close(self) -> None: ...
    def info(self) -> _Info: ...
    def reopen(self) -> _Info: ...
    def __getitem__(self, key: _Key) -> int: ...
    def __setitem__(self, key: _Key, value: _Value) -> None: ...
    def read_all(self, progress: _Progress = None) -> dict[str, int]: ...
    def verify(self, path: _Path, progress: _Progress = None) -> dict[str, tuple[int, int]]: ...
    def write_all(
        self, path: _Path, verify: bool = False, progress: _Progress = None, *, force: bool = False
    ) -> Optional[dict[str, tuple[int, int]]]: ...
    def apply(
        self,
        golden: Optional[_Path] = None,
        settings: Optional[Mapping[_Key, Union[int, str]]] = None,
        check: bool = False,
    ) -> dict[str, Any]: ...
    def factory_reset(
        self, backup: Optional[_Path] = None, progress: _Progress = None
    ) -> dict[str, int]: ...

class Station:
    @property
    def name(self) -> str: ...
    @property
    def port(self) -> Optional[str]: ...
    @property
    def baud(self) -> int: ...
    @property
    def cl_library(self) -> Optional[str]: ...
    @property
    def cl_port(self) -> int: ...
    @property
    def serial(self) -> Optional[str]: ...
    @property
    def golden(self) -> Optional[str]: ...

class StationResult(NamedTuple):
    serial: Optional[str]
    value: Any
    error: Optional[BaseException]

class Stations:
    def __init__(self, path: _Path) -> None: ...
    @property
    def names(self) -> list[str]: ...
    def __len__(self) -> int: ...
    def __getitem__(self, name: str) -> Station: ...
    def run(
        self,
        fn: Callable[[Station, Camera], object],
        jobs: Optional[int] = None,
        writes: bool = True,
    ) -> dict[str, StationResult]: ...

def open(
    port: Optional[_Path] = None,
    baud: int = 9600,
    *,
    cl_library: Optional[_Path] = None,
    cl_port: Optional[int] = None,
    simulated: bool = False,
    serial: Optional[str] = None,
) -> Camera: ...
def ports() -> _Ports: ...
def scan(
    ports: Union[_Path, Sequence[_Path], None] = None,
    *,
    cl_library: Optional[_Path] = None,
    cl_port: Optional[int] = None,
    exclude: Iterable[str] = (),
    include_ttys: bool = False,
    all: bool = False,
) -> list[_ScanRecord]: ...
def load(path: _Path) -> dict[str, int]: ...
def save(path: _Path, values: dict[_Key, _Value]) -> None: ...
def params() -> list[_Param]: ...
