<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ApproachSearch</name>
    <message>
        <source>ApproachSearch</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>Source Curve</source>
        <translation>拖动光谱至此</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Criterion</source>
        <translation>标准</translation>
    </message>
    <message>
        <source>MI</source>
        <translation>MI</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>dE*</source>
        <translation>dE*</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>样品</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>formula</source>
        <translation>配方</translation>
    </message>
    <message>
        <source>please set the source curve!</source>
        <translation>请设置原始曲线！</translation>
    </message>
</context>
<context>
    <name>AutomaticColorMatching</name>
    <message>
        <source>Automatic Color Matching</source>
        <translation>一键配色</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>一键配色</translation>
    </message>
    <message>
        <source>sample</source>
        <translation>制作试样</translation>
    </message>
    <message>
        <source>save</source>
        <translation>保存配方</translation>
    </message>
    <message>
        <source>save to text</source>
        <translation>保存配方到本地文件</translation>
    </message>
    <message>
        <source>file</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>colorant</source>
        <translation>颜料</translation>
    </message>
    <message>
        <source>concentration</source>
        <translation>浓度</translation>
    </message>
    <message>
        <source>curve</source>
        <translation>曲线</translation>
    </message>
    <message>
        <source>coord</source>
        <translation>坐标</translation>
    </message>
    <message>
        <source>Please set a standard!</source>
        <translation>请设置一个标样！</translation>
    </message>
    <message>
        <source>please choice the formula!!</source>
        <translation>请选择一个配方！</translation>
    </message>
    <message>
        <source>Please choose a color formula!</source>
        <translation>请选择一个配方！</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>File name or color material name cannot be empty!</source>
        <translation>文件名称或材料名称不能为空！</translation>
    </message>
    <message>
        <source>Save Finished!</source>
        <translation>保存完成！</translation>
    </message>
    <message>
        <source>save color formula data</source>
        <translation>保存配方数据</translation>
    </message>
    <message>
        <source>Please select a save path!</source>
        <translation>请选择保存配方数据路径！</translation>
    </message>
    <message>
        <source>Saving color recipe failed!</source>
        <translation>保存失败！</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Now it is automatic color matching. Do you want to stop?</source>
        <translation>现在正在进行一键配色。 你想停止吗?</translation>
    </message>
    <message>
        <source>The colorant %1 of the colorant file %2 has no K or S coefficients: nothing was matched.</source>
        <translation>颜料文件 %2 中的颜料 %1 没有K或S系数：未进行配色。</translation>
    </message>
    <message>
        <source>The colorant library of %1 could not be read: %2. Nothing was matched; try again later.</source>
        <translation>无法读取 %1 的颜料库：%2。未进行配色，请稍后再试。</translation>
    </message>
</context>
<context>
    <name>AutomaticManualFormula</name>
    <message>
        <source>Automatic/Manual Formula</source>
        <translation>自动/手动配方</translation>
    </message>
    <message>
        <source>Initialization</source>
        <translation>初始化</translation>
    </message>
    <message>
        <source>Automation</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Optimisation</source>
        <translation>优化</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Colorant File</source>
        <translation>颜料文件</translation>
    </message>
    <message>
        <source>Curve</source>
        <translation>曲线</translation>
    </message>
    <message>
        <source>Coordinates</source>
        <translation>坐标</translation>
    </message>
    <message>
        <source>Colorants                                         Fixed Qty</source>
        <translation>颜料                                         固定量</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation>(无)</translation>
    </message>
    <message>
        <source>Please set the standard!</source>
        <translation>请设置标样！</translation>
    </message>
    <message>
        <source>It needs at least 4 colorants!</source>
        <translation>至少需要4种颜料！</translation>
    </message>
    <message>
        <source>It needs at least 2 colorants!</source>
        <translation>至少需要2种颜料！</translation>
    </message>
    <message>
        <source>Please initialize first!</source>
        <translation>请先初始化！</translation>
    </message>
</context>
<context>
    <name>kq::Spectrometer</name>
    <message>
        <source>The spectrometer calibration is &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The spectrometer calibration is &lt;a style=&quot;color: Red;&quot;&gt;failed&lt;/a&gt;!</source>
        <translation>光谱仪校正&lt;a style=&quot;color:Red;&quot;&gt;失败&lt;/a&gt;！</translation>
    </message>
    <message>
        <source>Spectrometer measurement instruction sent &lt;a style=&quot;color: Red;&quot;&gt;error&lt;/a&gt;!</source>
        <translation>光谱仪测量指令&lt;a style=&quot;color:Red;&quot;&gt;发送错误&lt;/a&gt;！</translation>
    </message>
    <message>
        <source>Spectrometer measurement data is &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</source>
        <translation>光谱仪&lt;a style=&quot;color:Green&quot;&gt;测量成功&lt;/a&gt;！</translation>
    </message>
</context>
<context>
    <name>kq::TxSql</name>
    <message>
        <source>A recipe of %1 colorants cannot be saved: a recipe holds at most %2.</source>
        <translation>%1 种色料的配方无法保存：一个配方最多含 %2 种色料。</translation>
    </message>
    <message>
        <source>The quantity for formulation must be above 0 to save a recipe.</source>
        <translation>配方总量必须大于 0 才能保存配方。</translation>
    </message>
    <message>
        <source>The colour database %1 could not be used: %2. Nothing was changed; try again later.</source>
        <translation>颜色数据库 %1 无法使用：%2。未作任何更改，请稍后再试。</translation>
    </message>
    <message>
        <source>recipe name</source>
        <translation>配方名称</translation>
    </message>
    <message>
        <source>formula file</source>
        <translation>配方文件</translation>
    </message>
    <message>
        <source>file name</source>
        <translation>文件名</translation>
    </message>
    <message>
        <source>name of entry %1</source>
        <translation>第 %1 项的名称</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%2 的 %1</translation>
    </message>
    <message>
        <source>colorant name</source>
        <translation>颜料名称</translation>
    </message>
    <message>
        <source>colorant file</source>
        <translation>颜料文件</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Question</source>
        <translation>问题</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Number</source>
        <translation>编号</translation>
    </message>
    <message>
        <source>Colors</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>光谱</translation>
    </message>
    <message>
        <source>No items selected!</source>
        <translation>无选择任何项！</translation>
    </message>
    <message>
        <source>Please set a standard!</source>
        <translation>请设置一个标样！</translation>
    </message>
    <message>
        <source>Loaded modules</source>
        <translation>载入模块</translation>
    </message>
    <message>
        <source>Established connections</source>
        <translation>建立连接</translation>
    </message>
</context>
<context>
    <name>CreateDatabase</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DataBase Name:</source>
        <translation>数据库名：</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Please insert the database name!</source>
        <translation>请输入数据库名！</translation>
    </message>
</context>
<context>
    <name>TestRecipe</name>
    <message>
        <source>配方修改</source>
        <translation>手工配色</translation>
    </message>
    <message>
        <source>色料文件</source>
        <translation>颜料文件</translation>
    </message>
    <message>
        <source>生成</source>
        <translation>生成</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>色料</source>
        <translation>颜料</translation>
    </message>
    <message>
        <source>总数:</source>
        <translation>总数:</translation>
    </message>
    <message>
        <source>(None)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>手动</source>
        <translation>手动</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>请输入色料量!</source>
        <translation>请输入颜料量!</translation>
    </message>
    <message>
        <source>请确认输入的色料量</source>
        <translation>请确认输入的颜料量</translation>
    </message>
    <message>
        <source>所选色料不在当前色料文件中</source>
        <translation>所选颜料不在当前颜料文件中</translation>
    </message>
    <message>
        <source>色料缺少K或S系数</source>
        <translation>颜料缺少K或S系数</translation>
    </message>
</context>
<context>
    <name>Warehouse</name>
    <message>
        <source>Module</source>
        <translation>库管理</translation>
    </message>
    <message>
        <source>spectrum</source>
        <translation>样品</translation>
    </message>
    <message>
        <source>standard</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>formula</source>
        <translation>配方</translation>
    </message>
    <message>
        <source>colorant</source>
        <translation>颜料</translation>
    </message>
    <message>
        <source>Make a Sample</source>
        <translation>制作试样</translation>
    </message>
</context>
<context>
    <name>warehouse</name>
    <message>
        <source>Form</source>
        <translation>模块</translation>
    </message>
</context>
<context>
    <name>FileDialog</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Records</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Spectral</source>
        <translation>光谱</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Formulas</source>
        <translation>配方</translation>
    </message>
    <message>
        <source>%: replace zero or many char;
 _: replace one char;
 [^charlist]:one char not in the list ;
 [charlist]: one char in the list;
</source>
        <translation>%：替代零个或多个字符；
 _：替代一个字符；
 [^字符列表]：不在列表中的一个字符；
 [字符列表]：列表中的一个字符；
</translation>
    </message>
    <message>
        <source>warnning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>please insert the colorant/spectrum/file to search!!</source>
        <translation>请输入要搜索的颜料/样品/文件！！</translation>
    </message>
    <message>
        <source>no record!!</source>
        <translation>没有记录！！</translation>
    </message>
</context>
<context>
    <name>FittingToolBar</name>
    <message>
        <source>Min Scale</source>
        <translation>最小比例</translation>
    </message>
    <message>
        <source>Max Scale</source>
        <translation>最大比例</translation>
    </message>
</context>
<context>
    <name>FittingView</name>
    <message>
        <source>Fitting K&amp;S</source>
        <translation>K&amp;S拟合</translation>
    </message>
    <message>
        <source>Consistence</source>
        <translation>浓度</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
</context>
<context>
    <name>FormulaSaveDlg</name>
    <message>
        <source>setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>formula name</source>
        <translation>配方名称</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>please insert the file name!!</source>
        <translation>请输入文件名！</translation>
    </message>
</context>
<context>
    <name>FormulationByCombinations</name>
    <message>
        <source>Formulation By Combinations</source>
        <translation>组合配色</translation>
    </message>
    <message>
        <source>Colorant File</source>
        <translation>颜料文件</translation>
    </message>
    <message>
        <source>Combinations</source>
        <translation>组合</translation>
    </message>
    <message>
        <source>Results by</source>
        <translation>结果依据</translation>
    </message>
    <message>
        <source>Curve</source>
        <translation>曲线</translation>
    </message>
    <message>
        <source>Coordinates</source>
        <translation>坐标</translation>
    </message>
    <message>
        <source>Colorant number</source>
        <translation>颜料数量</translation>
    </message>
    <message>
        <source>Calculation</source>
        <translation>计算</translation>
    </message>
    <message>
        <source>View color formula</source>
        <translation>查看配方</translation>
    </message>
    <message>
        <source>Make a Sample</source>
        <translation>制作试样</translation>
    </message>
    <message>
        <source>Save formula</source>
        <translation>保存配方</translation>
    </message>
    <message>
        <source>Save color formula</source>
        <translation>保存配方到文件</translation>
    </message>
    <message>
        <source>Colorant</source>
        <translation>颜料</translation>
    </message>
    <message>
        <source>Qty</source>
        <translation>用量</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>价格</translation>
    </message>
    <message>
        <source>Please set a standard!</source>
        <translation>请设置标准！</translation>
    </message>
    <message>
        <source>at least %1 colorants !</source>
        <translation>至少需要 %1 种颜料！</translation>
    </message>
    <message>
        <source>at least %1 colorants for combine!</source>
        <translation>组合至少需要 %1 种颜料！</translation>
    </message>
    <message>
        <source>Please calculate the color formula!</source>
        <translation>请先计算配方！</translation>
    </message>
    <message>
        <source>Please select at least one color formula!</source>
        <translation>请至少选择一个配方！</translation>
    </message>
    <message>
        <source>Please choose a color formula!</source>
        <translation>请选择一个配方！</translation>
    </message>
    <message>
        <source>save color formula data</source>
        <translation>保存配方数据</translation>
    </message>
    <message>
        <source>Please select a save path!</source>
        <translation>请选择保存路径！</translation>
    </message>
    <message>
        <source>Saving color recipe failed!</source>
        <translation>保存配方失败！</translation>
    </message>
    <message>
        <source>File name or color material name cannot be empty!</source>
        <translation>文件名或配方名不能为空！</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>[Colorant]</source>
        <translation>[颜料]</translation>
    </message>
    <message>
        <source>[Wavelength](Reflectance)</source>
        <translation>[波长](反射率)</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>波长</translation>
    </message>
    <message>
        <source>Reflectance</source>
        <translation>反射率</translation>
    </message>
</context>
<context>
    <name>DataBaseManager</name>
    <message>
        <source>Modify Database</source>
        <translation>修改数据库</translation>
    </message>
    <message>
        <source>database modify</source>
        <translation>数据库管理</translation>
    </message>
    <message>
        <source>Table</source>
        <translation>表</translation>
    </message>
    <message>
        <source>add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Colorant Manager</source>
        <translation>颜料管理</translation>
    </message>
    <message>
        <source>Colorant File</source>
        <translation>颜料文件</translation>
    </message>
    <message>
        <source>Colorant</source>
        <translation>颜料</translation>
    </message>
    <message>
        <source>roll back</source>
        <translation>回滚</translation>
    </message>
    <message>
        <source>tableModel</source>
        <translation>tableModel</translation>
    </message>
    <message>
        <source>数据库错误: %1</source>
        <translation>数据库错误: %1</translation>
    </message>
    <message>
        <source>confirm</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Do you sure to remove the %1 of %2?</source>
        <translation>确定要删除 %2 中的 %1 吗？</translation>
    </message>
    <message>
        <source>please insert the colorant file!</source>
        <translation>请输入颜料文件！</translation>
    </message>
    <message>
        <source>please insert the colorant</source>
        <translation>请输入颜料</translation>
    </message>
    <message>
        <source>can't find the record! please confirm!</source>
        <translation>找不到记录！请确认！</translation>
    </message>
    <message>
        <source>Delete finished!</source>
        <translation>删除完成！</translation>
    </message>
    <message>
        <source>roll back finished!</source>
        <translation>回滚完成！</translation>
    </message>
    <message>
        <source>no back to roll back</source>
        <translation>没有可回滚的内容</translation>
    </message>
</context>
<context>
    <name>QualityControlSaveDialog</name>
    <message>
        <source>SaveData</source>
        <translation>保存数据</translation>
    </message>
    <message>
        <source>FileType</source>
        <translation>文件类型</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Elements</source>
        <translation>条目</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Spectral</source>
        <translation>光谱</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Please select at least one item!</source>
        <translation>请至少选择一项！</translation>
    </message>
    <message>
        <source>Please enter a save file name!</source>
        <translation>请输入保存的文件名！</translation>
    </message>
    <message>
        <source>Save success!</source>
        <translation>保存成功！</translation>
    </message>
    <message>
        <source>Save failed:%1</source>
        <translation>保存失败：%1</translation>
    </message>
</context>
<context>
    <name>Characterization</name>
    <message>
        <source>Characterization</source>
        <translation>颜料库管理</translation>
    </message>
    <message>
        <source>Colorant File</source>
        <translation>颜料文件</translation>
    </message>
    <message>
        <source>Colorant</source>
        <translation>颜料</translation>
    </message>
    <message>
        <source>Spectral File</source>
        <translation>光谱文件</translation>
    </message>
    <message>
        <source>Fitting K values</source>
        <translation>K值拟合</translation>
    </message>
    <message>
        <source>Fitting S values</source>
        <translation>S值拟合</translation>
    </message>
    <message>
        <source>Fitting only</source>
        <translation>仅拟合</translation>
    </message>
    <message>
        <source>S values only</source>
        <translation>仅S值</translation>
    </message>
    <message>
        <source>Test on the roots</source>
        <translation>根检验</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>结果</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>Use all</source>
        <translation>全部使用</translation>
    </message>
    <message>
        <source>Used</source>
        <translation>使用</translation>
    </message>
    <message>
        <source>Not used</source>
        <translation>不使用</translation>
    </message>
    <message>
        <source>Letdown</source>
        <translation>冲淡样</translation>
    </message>
    <message>
        <source>Concentration</source>
        <translation>浓度</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>价格</translation>
    </message>
    <message>
        <source>K1</source>
        <translation>K1</translation>
    </message>
    <message>
        <source>0~100</source>
        <translation>0~100</translation>
    </message>
    <message>
        <source>price</source>
        <translation>价格</translation>
    </message>
    <message>
        <source>0.1~4.0</source>
        <translation>0.1~4.0</translation>
    </message>
    <message>
        <source>Colorant to mix</source>
        <translation>混合颜料</translation>
    </message>
    <message>
        <source>K&amp;&amp;S</source>
        <translation>K&amp;&amp;S</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>验证</translation>
    </message>
    <message>
        <source>Delete all</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Nature</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>White</source>
        <translation>白色</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>黑色</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>Linear</source>
        <translation>线性</translation>
    </message>
    <message>
        <source>Polynomial 1</source>
        <translation>多项式 1</translation>
    </message>
    <message>
        <source>Polynomial 2</source>
        <translation>多项式 2</translation>
    </message>
    <message>
        <source>Polynomial 3</source>
        <translation>多项式 3</translation>
    </message>
    <message>
        <source>Polynomial 4</source>
        <translation>多项式 4</translation>
    </message>
    <message>
        <source>name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>%1nm</source>
        <translation>%1nm</translation>
    </message>
    <message>
        <source>mean</source>
        <translation>平均值</translation>
    </message>
    <message>
        <source>N/A</source>
        <translation>N/A</translation>
    </message>
    <message>
        <source>0.0</source>
        <translation>0.0</translation>
    </message>
    <message>
        <source>please insert the values(0 ~ 100)!</source>
        <translation>请输入数值（0 ~ 100）！</translation>
    </message>
    <message>
        <source>You must input a colorant file name!</source>
        <translation>请输入颜料文件名！</translation>
    </message>
    <message>
        <source>You must input a colorant name!</source>
        <translation>请输入颜料名称！</translation>
    </message>
    <message>
        <source>You must input the spectres files!!</source>
        <translation>请输入光谱文件！</translation>
    </message>
    <message>
        <source>Unable to manipulate empty data!</source>
        <translation>无法操作空数据！</translation>
    </message>
    <message>
        <source>ka2 kb2 kc2 kd2 query failed!</source>
        <translation>ka2 kb2 kc2 kd2 查询失败！</translation>
    </message>
    <message>
        <source>Incorrect K1 value!</source>
        <translation>K1 值不正确！</translation>
    </message>
    <message>
        <source>please input the price!!</source>
        <translation>请输入价格！</translation>
    </message>
    <message>
        <source>At most 21 letdowns can be characterized together!</source>
        <translation>最多只能同时表征 21 个冲淡样！</translation>
    </message>
    <message>
        <source>There is no curve to determine K1 from!</source>
        <translation>没有可用于确定 K1 的曲线！</translation>
    </message>
    <message>
        <source>please insert the color file!!</source>
        <translation>请输入颜料文件！！</translation>
    </message>
    <message>
        <source>please insert the color!!</source>
        <translation>请输入颜料！！</translation>
    </message>
    <message>
        <source>please insert the  concentration!</source>
        <translation>请输入浓度！</translation>
    </message>
    <message>
        <source>The concentration of %1 must be above 0 and at most 100!</source>
        <translation>%1 的浓度必须大于 0 且不超过 100！</translation>
    </message>
    <message>
        <source>Unable to export empty data!</source>
        <translation>无法导出空数据！</translation>
    </message>
    <message>
        <source>Unable to save empty data!</source>
        <translation>无法保存空数据！</translation>
    </message>
    <message>
        <source>Please enter a colorant name!</source>
        <translation>请输入颜料名称！</translation>
    </message>
    <message>
        <source>Save success</source>
        <translation>保存成功</translation>
    </message>
    <message>
        <source>Save failed!</source>
        <translation>保存失败！</translation>
    </message>
</context>
<context>
    <name>CIEYxyDiagram</name>
    <message>
        <source>CIE Yxy</source>
        <translation>CIE Yxy</translation>
    </message>
</context>
<context>
    <name>ColorStrengthDialog</name>
    <message>
        <source>Color strength</source>
        <translation>颜色强度</translation>
    </message>
    <message>
        <source>Visualisation</source>
        <translation>可视化</translation>
    </message>
    <message>
        <source>Standar</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>试样</translation>
    </message>
    <message>
        <source>From</source>
        <translation>从</translation>
    </message>
    <message>
        <source>To</source>
        <translation>到</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>save file</source>
        <translation>保存文件</translation>
    </message>
    <message>
        <source>The file could not be saved:</source>
        <translation>文件无法保存：</translation>
    </message>
    <message>
        <source>The colour strength needs the spectra of the standard and the sample, with reflectances above 0 % and below 100 %: %1 nm cannot be used.</source>
        <translation>颜色强度需要标准和样品的光谱，且反射率在 0 % 以上、100 % 以下：%1 nm 无法使用。</translation>
    </message>
</context>
<context>
    <name>CorrectionFormula</name>
    <message>
        <source>Correction formula</source>
        <translation>配方修正</translation>
    </message>
    <message>
        <source>CorrectionFormula</source>
        <translation>修色</translation>
    </message>
    <message>
        <source>Expert Correction</source>
        <translation>专家修色</translation>
    </message>
    <message>
        <source>Colorant File</source>
        <translation>颜料文件</translation>
    </message>
    <message>
        <source>Curve</source>
        <translation>光谱</translation>
    </message>
    <message>
        <source>Coordinates</source>
        <translation>L*a*b*</translation>
    </message>
    <message>
        <source>Repro #1</source>
        <translation>修正数据</translation>
    </message>
    <message>
        <source>Repro #2</source>
        <translation>复制#2</translation>
    </message>
    <message>
        <source>Repro 1</source>
        <translation>修正配方</translation>
    </message>
    <message>
        <source>Repro 2</source>
        <translation>数据#2</translation>
    </message>
    <message>
        <source>Initialization</source>
        <translation>初始化</translation>
    </message>
    <message>
        <source>Automation</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>Optimisation</source>
        <translation>优选法</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
    <message>
        <source>Colorants</source>
        <translation>颜料</translation>
    </message>
    <message>
        <source>Fixed Qty</source>
        <translation>配方数量</translation>
    </message>
    <message>
        <source>Total Quantity</source>
        <translation>总数量</translation>
    </message>
    <message>
        <source>Please set the standard!</source>
        <translation>请设置一个标样！</translation>
    </message>
    <message>
        <source>It needs at least 2 colorants!</source>
        <translation>至少需要2种颜料！</translation>
    </message>
    <message>
        <source>Please insert the repro 1</source>
        <translation>请输入#1！</translation>
    </message>
    <message>
        <source>please insert the concentration! </source>
        <translation>请输入对应的浓度！</translation>
    </message>
    <message>
        <source>please insert the repro 2!</source>
        <translation>请指定#2</translation>
    </message>
    <message>
        <source>correct</source>
        <translation>修正</translation>
    </message>
    <message>
        <source>The colorant %1 is not in the colorant file %2.</source>
        <translation>颜料 %1 不在颜料文件 %2 中。</translation>
    </message>
    <message>
        <source>The colorant %1 has no K and S coefficients in the colorant file %2.</source>
        <translation>颜料 %1 在颜料文件 %2 中没有 K 和 S 系数。</translation>
    </message>
    <message>
        <source>Please initialize first!</source>
        <translation>请先初始化！</translation>
    </message>
    <message>
        <source>please set the standard!!</source>
        <translation>请设置标样！</translation>
    </message>
    <message>
        <source>please set the concentration!</source>
        <translation>请设置浓度!</translation>
    </message>
    <message>
        <source>It needs at least %1 colorants</source>
        <translation>至少需要%1颜料</translation>
    </message>
    <message>
        <source>Cancel Save</source>
        <translation>取消保存！</translation>
    </message>
    <message>
        <source>Save Finished!!</source>
        <translation>保存完成！</translation>
    </message>
</context>
<context>
    <name>Indice</name>
    <message>
        <source>Indicate</source>
        <translation>指标</translation>
    </message>
    <message>
        <source>=</source>
        <translation>=</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>SpectralCurveView</name>
    <message>
        <source>SpectralCurve</source>
        <translation>光谱曲线</translation>
    </message>
    <message>
        <source>Save the chart</source>
        <translation>保存图表</translation>
    </message>
    <message>
        <source>save success!</source>
        <translation>保存成功！</translation>
    </message>
    <message>
        <source>path:</source>
        <translation>路径：</translation>
    </message>
    <message>
        <source>The chart could not be saved:</source>
        <translation>图表无法保存：</translation>
    </message>
</context>
<context>
    <name>Spectrometer</name>
    <message>
        <source>Message</source>
        <translation>消息</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>测量</translation>
    </message>
    <message>
        <source>Print the measure</source>
        <translation>打印本次测量数据</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>automatic color matching</source>
        <translation>一键配色</translation>
    </message>
    <message>
        <source>Configuration options</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>Configutation</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>White calibration</source>
        <translation>白板校正</translation>
    </message>
    <message>
        <source>Black calibration</source>
        <translation>黑板校正</translation>
    </message>
    <message>
        <source>Spectro</source>
        <translation>光谱仪</translation>
    </message>
    <message>
        <source>The spectrometer device is connected &lt;a style=&quot;color: Green;&quot;&gt;properly&lt;/a&gt;!</source>
        <translation>光谱仪&lt;a style=&quot;color:Green&quot;&gt;正常连接&lt;/a&gt;!</translation>
    </message>
    <message>
        <source>Spectrometer device connected &lt;a style=&quot;color: Green;&quot;&gt;successfully&lt;/a&gt;!</source>
        <translation>光谱仪连接&lt;a style=&quot;color:Green;&quot;&gt;成功&lt;/a&gt;!</translation>
    </message>
    <message>
        <source>Spectrometer device connection &lt;a style=&quot;color: Red;&quot;&gt;failed&lt;/a&gt;!</source>
        <translation>光谱仪连接&lt;a style=&quot;color:Red;&quot;&gt;失败&lt;/a&gt;！</translation>
    </message>
    <message>
        <source>&lt;a style=&quot;color: Red;&quot;&gt;Failed&lt;/a&gt; to find the spectrometer device, please confirm that the device is connected properly!</source>
        <translation>&lt;a style=&quot;color: Red;&quot;&gt;失败：&lt;/a&gt; 没有发现光谱仪, 请确定设备连接正常！</translation>
    </message>
    <message>
        <source>Device status query &lt;a style=&quot;color: Green;&quot;&gt;succeeded&lt;/a&gt;!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Spectrometer device removed!</source>
        <translation>光谱仪移除！</translation>
    </message>
    <message>
        <source>The spectrometer whiteboard correction command was sent &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</source>
        <translation>光谱仪白板校正命令&lt;a style=&quot;color:Green;&quot;&gt;发送成功&lt;/a&gt;！</translation>
    </message>
    <message>
        <source>Spectrometer whiteboard calibration &lt;a style=&quot;color: Red;&quot;&gt;failed&lt;/a&gt;!</source>
        <translation>光谱仪白板&lt;a style=&quot;color:Red;&quot;&gt;校正失败&lt;/a&gt;！</translation>
    </message>
    <message>
        <source>The spectrometer blackboard correction command was sent &lt;a style=&quot;color: Green;&quot;&gt;successful&lt;/a&gt;!</source>
        <translation>光谱仪黑板校正命令&lt;a style=&quot;color:Green;&quot;&gt;发送成功&lt;/a&gt;！</translation>
    </message>
    <message>
        <source>Spectrometer blackboard calibration &lt;a style=&quot;color: Red;&quot;&gt;failed&lt;/a&gt;!</source>
        <translation>光谱仪黑板&lt;a style=&quot;color:Red;&quot;&gt;校正失败&lt;/a&gt;！</translation>
    </message>
    <message>
        <source>&lt;a style=&quot;color: Red;&quot;&gt;Please enter the spectral data name&lt;/a&gt;!</source>
        <translation>&lt;a style=&quot;color:Red;&quot;&gt;请输入光谱数据名称&lt;/a&gt;!</translation>
    </message>
</context>
<context>
    <name>Spectrometernew</name>
    <message>
        <source>Spectrometer</source>
        <translation>光谱仪</translation>
    </message>
    <message>
        <source>Mesure</source>
        <translation>测量配置</translation>
    </message>
    <message>
        <source>name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AutoMatch</source>
        <translation>一键配色</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>测量</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>校准</translation>
    </message>
    <message>
        <source>zeroCalibration</source>
        <translation>黑板</translation>
    </message>
    <message>
        <source>whiteCalibration</source>
        <translation>白板</translation>
    </message>
    <message>
        <source>Connect status:</source>
        <translation>连接状态：</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接仪器</translation>
    </message>
    <message>
        <source>Connect success!</source>
        <translation>连接仪器成功！</translation>
    </message>
    <message>
        <source>Connect fail!</source>
        <translation>连接仪器失败！</translation>
    </message>
    <message>
        <source>ZeroCalibration success</source>
        <translation>黑校准成功</translation>
    </message>
    <message>
        <source>ZeroCalibration failed</source>
        <translation>黑校准失败</translation>
    </message>
    <message>
        <source>WhiteCalibration success</source>
        <translation>白校准成功</translation>
    </message>
    <message>
        <source>WhiteCalibration failed</source>
        <translation>白校准失败</translation>
    </message>
    <message>
        <source>measure success</source>
        <translation>测量成功</translation>
    </message>
    <message>
        <source>measure failed</source>
        <translation>测量失败</translation>
    </message>
</context>
<context>
    <name>QualityControl</name>
    <message>
        <source>QualityControl</source>
        <translation>质量控制</translation>
    </message>
    <message>
        <source>Qulity Control</source>
        <translation>质量控制</translation>
    </message>
    <message>
        <source>Result under</source>
        <translation>光源</translation>
    </message>
    <message>
        <source>Visualisation</source>
        <translation>模拟颜色</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>试样</translation>
    </message>
    <message>
        <source>Make a Standard</source>
        <translation>制作标样</translation>
    </message>
    <message>
        <source>Metamerism</source>
        <translation>同色异谱</translation>
    </message>
    <message>
        <source>Trends</source>
        <translation>趋势</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>LabTrendsView</source>
        <translation>Lab趋势</translation>
    </message>
    <message>
        <source>Please set a standard and a sample</source>
        <translation>请至少设置一个标样和一个试样</translation>
    </message>
    <message>
        <source>This entry has no spectrum: click a measured entry.</source>
        <translation>该条目没有光谱：请点击一个测量的条目。</translation>
    </message>
    <message>
        <source>The white background measurement must have a Y above 0.</source>
        <translation>白色背景测量的 Y 值必须大于 0。</translation>
    </message>
</context>
<context>
    <name>Metamerism</name>
    <message>
        <source>Metamerism</source>
        <translation>同色异谱</translation>
    </message>
    <message>
        <source>Standar</source>
        <translation>标样</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>试样</translation>
    </message>
</context>
<context>
    <name>OpacityCalculate</name>
    <message>
        <source>Opacity</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>Click on white background measurement</source>
        <translation>点击白色背景测量</translation>
    </message>
    <message>
        <source>Click on black background measurement</source>
        <translation>点击黑色背景测量</translation>
    </message>
    <message>
        <source>opacity:</source>
        <translation>不透明度：</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确认</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>The colour database %1 can be used again.</source>
        <translation>颜色数据库 %1 已可再次使用。</translation>
    </message>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Formula</source>
        <translation>配方</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Keyboard</source>
        <translation>键盘输入</translation>
    </message>
    <message>
        <source>keyboard</source>
        <translation>键盘输入</translation>
    </message>
    <message>
        <source>Configure</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>configure</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>QualityControl</source>
        <translation>质量控制</translation>
    </message>
    <message>
        <source>qualityControl</source>
        <translation>质量控制</translation>
    </message>
    <message>
        <source>Spectrometer</source>
        <translation>光谱仪</translation>
    </message>
    <message>
        <source>spectrometer</source>
        <translation>光谱仪</translation>
    </message>
    <message>
        <source>FormulationByCombinations</source>
        <translation>组合配色</translation>
    </message>
    <message>
        <source>formulationByCombinations</source>
        <translation>组合配色</translation>
    </message>
    <message>
        <source>Characterization</source>
        <translation>颜料库管理</translation>
    </message>
    <message>
        <source>characterization</source>
        <translation>颜料库管理</translation>
    </message>
    <message>
        <source>file</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>chinese</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>english</source>
        <translation>英文</translation>
    </message>
    <message>
        <source>SpectralCurve</source>
        <translation>光谱曲线</translation>
    </message>
    <message>
        <source>spectralCurve</source>
        <translation>光谱曲线</translation>
    </message>
    <message>
        <source>Calculate W1 and Y1</source>
        <translation>计算 W1 和 Y1</translation>
    </message>
    <message>
        <source>calculate W1 and Y1</source>
        <translation>计算 W1 和 Y1</translation>
    </message>
    <message>
        <source>ChangeLog</source>
        <translation>更新日志</translation>
    </message>
    <message>
        <source>changeLog</source>
        <translation>更新日志</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>about</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Color strength</source>
        <translation>颜色强度</translation>
    </message>
    <message>
        <source>color strength</source>
        <translation>颜色强度</translation>
    </message>
    <message>
        <source>Help document</source>
        <translation>帮助文档</translation>
    </message>
    <message>
        <source>help document</source>
        <translation>帮助文档</translation>
    </message>
    <message>
        <source>Automatic/Manual formula</source>
        <translation>自动/手动配色</translation>
    </message>
    <message>
        <source>Correction formula</source>
        <translation>配方修正</translation>
    </message>
    <message>
        <source>correction formula</source>
        <translation>配方修正</translation>
    </message>
    <message>
        <source>LabCross</source>
        <translation>LabCross</translation>
    </message>
    <message>
        <source>labCross</source>
        <translation>labCross</translation>
    </message>
    <message>
        <source>ApproachSearch</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>approachSearch</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>By Concentration...</source>
        <translation>按照百分比</translation>
    </message>
    <message>
        <source>By WaveLength..</source>
        <translation>按照波长</translation>
    </message>
    <message>
        <source>FittingKS</source>
        <translation>K&amp;S平滑处理</translation>
    </message>
    <message>
        <source>Automatic color matching</source>
        <translation>一键配色</translation>
    </message>
    <message>
        <source>Modify DataBases</source>
        <translation>修改数据库</translation>
    </message>
    <message>
        <source>CIE Yxy Diagram</source>
        <translation>CIE Yxy</translation>
    </message>
    <message>
        <source>Opacity Calculate</source>
        <translation>不透明度</translation>
    </message>
    <message>
        <source>R457</source>
        <translation>R457</translation>
    </message>
    <message>
        <source>WIE 313</source>
        <translation>WIE 313</translation>
    </message>
    <message>
        <source>YI 313</source>
        <translation>YI 313</translation>
    </message>
    <message>
        <source>YI D1925</source>
        <translation>YI D1925</translation>
    </message>
    <message>
        <source>WI CIE</source>
        <translation>WI CIE</translation>
    </message>
    <message>
        <source>Spectrometers</source>
        <translation>光谱仪</translation>
    </message>
    <message>
        <source>Modify  Recipe</source>
        <translation>手工配色</translation>
    </message>
    <message>
        <source>SpectralCurveView</source>
        <translation>光谱曲线</translation>
    </message>
    <message>
        <source>Please set a standard and a sample</source>
        <translation>请至少设置一个标样和一个试样</translation>
    </message>
    <message>
        <source>Critical</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>You should be in Yxy system!</source>
        <translation>你必须在Yxy系统！</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>LabCrossView</source>
        <translation>LabCross</translation>
    </message>
    <message>
        <source>Fitting</source>
        <translation>拟合</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Built on %1 %2&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;创建于 %1 %2&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Version %1&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;版本 %1&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;System Requirements&lt;/h2&gt;</source>
        <translation>&lt;h2&gt;操作系统要求&lt;/h2&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Windows 7 or later&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;Windows 7以上&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;4GB(or more)RAM&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;至少4GB RAM&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;At least 100MB free hard disk space(for installation)&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;至少100MB硬盘空间&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>&lt;h4&gt;Available USB port(for USB logger interface cable)&lt;/h4&gt;</source>
        <translation>&lt;h4&gt;可使用USB接口&lt;/h4&gt;</translation>
    </message>
    <message>
        <source>indexes</source>
        <translation>指标</translation>
    </message>
    <message>
        <source>Please choose the sample!!</source>
        <translation>请选择样本！</translation>
    </message>
    <message>
        <source>You should be in XYZ system - 2 observer</source>
        <translation>你必须以2度XYZ系统！</translation>
    </message>
    <message>
        <source>Please choose Yxy system!</source>
        <translation>请选择Yxy系统！</translation>
    </message>
    <message>
        <source>The user manual could not be opened. You can open it by hand: %1</source>
        <translation>无法打开用户手册。您可以手动打开：%1</translation>
    </message>
</context>
<context>
    <name>KeyboardDialog</name>
    <message>
        <source>Keyboard input</source>
        <translation>键盘输入</translation>
    </message>
    <message>
        <source>Reflectance</source>
        <translation>反射率</translation>
    </message>
    <message>
        <source>Spectral reflectance [0.0~∞]</source>
        <translation>光谱反射率 [0.0~∞]</translation>
    </message>
    <message>
        <source>Coordinates</source>
        <translation>L*a*b*</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>reflectance at %1 nm</source>
        <translation>%1 nm 处的反射率</translation>
    </message>
</context>
<context>
    <name>KSCurve2ByWaveLength</name>
    <message>
        <source>Fitting K&amp;S(By WaveLength)</source>
        <translation>K&amp;S平滑处理（按照波长）</translation>
    </message>
    <message>
        <source>Min Scale</source>
        <translation>最小比例</translation>
    </message>
    <message>
        <source>Max Scale</source>
        <translation>最大比例</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
</context>
<context>
    <name>KsLessageCurve</name>
    <message>
        <source>KS  Lessage</source>
        <translation>K&amp;S平滑</translation>
    </message>
    <message>
        <source>最小比例</source>
        <translation>最小比例</translation>
    </message>
    <message>
        <source>最大比例</source>
        <translation>最大比例</translation>
    </message>
    <message>
        <source>nm</source>
        <translation>nm</translation>
    </message>
    <message>
        <source>K</source>
        <translation>K</translation>
    </message>
    <message>
        <source>S</source>
        <translation>S</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>修改</translation>
    </message>
    <message>
        <source>自动</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>&lt;</source>
        <translation>&lt;</translation>
    </message>
    <message>
        <source>&gt;</source>
        <translation>&gt;</translation>
    </message>
</context>
<context>
    <name>Configure</name>
    <message>
        <source>Configuration</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>Database </source>
        <translation>数据管理</translation>
    </message>
    <message>
        <source>Illuminant</source>
        <translation>光源选择</translation>
    </message>
    <message>
        <source>Observer</source>
        <translation>观察角度</translation>
    </message>
    <message>
        <source>Color Matching</source>
        <translation>配方设置</translation>
    </message>
    <message>
        <source>CIE Formula</source>
        <translation>颜色空间</translation>
    </message>
    <message>
        <source>Default database:</source>
        <translation>默认数据库：</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>创建</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Illuminant 1:</source>
        <translation>光源 1：</translation>
    </message>
    <message>
        <source>Illuminant 2:</source>
        <translation>光源 2：</translation>
    </message>
    <message>
        <source>Illuminant 3:</source>
        <translation>光源 3：</translation>
    </message>
    <message>
        <source>Observer:</source>
        <translation>观察者：</translation>
    </message>
    <message>
        <source>Number of iterations</source>
        <translation>迭代次数</translation>
    </message>
    <message>
        <source>Quantity for formulation</source>
        <translation>配方数量</translation>
    </message>
    <message>
        <source>Maixnum quantity to add</source>
        <translation>最大添加数量</translation>
    </message>
    <message>
        <source>System</source>
        <translation>系统</translation>
    </message>
    <message>
        <source>Diff</source>
        <translation>差</translation>
    </message>
    <message>
        <source>Tolerance</source>
        <translation>容忍度</translation>
    </message>
    <message>
        <source>Warning tolerance</source>
        <translation>警告容忍度</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>低</translation>
    </message>
    <message>
        <source>High</source>
        <translation>高</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>tx::gui::Configure</name>
    <message>
        <source>Create database</source>
        <translation>创建数据库</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>create database failed!!</source>
        <translation>创建数据库失败！！</translation>
    </message>
    <message>
        <source>this database can't be deleted!!</source>
        <translation>这个数据库不能被删除!</translation>
    </message>
    <message>
        <source>warnning</source>
        <translation>警告</translation>
    </message>
</context>
<context>
    <name>kq::StoredValueCheck</name>
    <message>
        <source>Nothing was stored: %1 = %2 is outside %3.</source>
        <translation>未保存任何数据：%1 = %2 超出范围 %3。</translation>
    </message>
    <message>
        <source>Nothing was stored: the %1 is empty.</source>
        <translation>未保存任何数据：%1为空。</translation>
    </message>
    <message>
        <source>Nothing was stored: the %1 holds a NUL character.</source>
        <translation>未保存任何数据：%1含有 NUL 字符。</translation>
    </message>
</context>
<context>
    <name>ColorantStore</name>
    <message>
        <source>colorant name</source>
        <translation>颜料名称</translation>
    </message>
    <message>
        <source>colorant file</source>
        <translation>颜料文件</translation>
    </message>
    <message>
        <source>%1 of the letdown %2</source>
        <translation>冲淡样 %2 的 %1</translation>
    </message>
</context>
<context>
    <name>kq::RowidTableModel</name>
    <message>
        <source>%1 of row %2</source>
        <translation>第 %2 行的 %1</translation>
    </message>
</context>
</TS>
